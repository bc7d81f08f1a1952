// The builder's side of the menu commands: read what the chosen item carries
// and hand the command to the delegate, held strongly for the call.
#include <map>
#include <string_view>

#include "menu/MenuBuilder.h"

namespace quorvel {
namespace {

// The pointer form of any_cast yields null both for an empty object and for one of another type,
// so either case gives nothing instead of an exception. The match is exact: an int 60 read as a
// double gives nothing, so the code that fills the menu must store the very type asked for here.
template <typename T>
std::optional<T> representedAs(const MenuItem& item) {
    if (const T* value = std::any_cast<T>(&item.representedObject)) return *value;
    return std::nullopt;
}

// The delegate for the length of one action, or nothing when it is gone.
template <typename Call>
void withDelegate(const std::weak_ptr<MenuActionDelegate>& delegate, Call&& call) {
    // lock() makes a shared owner that lasts until the call returns, so a command that drops the
    // delegate's other owners still finishes on a live object. When the delegate is already gone,
    // the command is silently dropped.
    if (const auto strong = delegate.lock()) call(*strong);
}

using Action = void (*)(MenuBuilder&, const MenuItem&);

// Maps the action text an item carries to the method it runs. The keys must equal the strings
// passed to actionItem in MenuBuilder.cpp, including the trailing colon, which marks the methods
// that take the item: "alignFavorite" without it finds nothing. A new command needs an entry here
// as well as its method, or choosing its item has no effect.
const std::map<std::string_view, Action>& actionsBySelector() {
    // Built once, on the first command; the string_view keys stay valid because they point at
    // string literals.
    static const std::map<std::string_view, Action> actions{
        {"alignActiveWindow", [](MenuBuilder& b, const MenuItem&) { b.alignActiveWindow(); }},
        {"alignDesktop", [](MenuBuilder& b, const MenuItem&) { b.alignDesktop(); }},
        {"alignDownloads", [](MenuBuilder& b, const MenuItem&) { b.alignDownloads(); }},
        {"alignDocuments", [](MenuBuilder& b, const MenuItem&) { b.alignDocuments(); }},
        {"alignFavorite:", [](MenuBuilder& b, const MenuItem& s) { b.alignFavorite(s); }},
        {"alignAll", [](MenuBuilder& b, const MenuItem&) { b.alignAll(); }},
        {"toggleTimer", [](MenuBuilder& b, const MenuItem&) { b.toggleTimer(); }},
        {"selectInterval:", [](MenuBuilder& b, const MenuItem& s) { b.selectInterval(s); }},
        {"selectTimerMode:", [](MenuBuilder& b, const MenuItem& s) { b.selectTimerMode(s); }},
        {"changeSortType:", [](MenuBuilder& b, const MenuItem& s) { b.changeSortType(s); }},
        {"chooseFavorite:", [](MenuBuilder& b, const MenuItem& s) { b.chooseFavorite(s); }},
        {"clearFavorite:", [](MenuBuilder& b, const MenuItem& s) { b.clearFavorite(s); }},
        {"toggleNotifications", [](MenuBuilder& b, const MenuItem&) { b.toggleNotifications(); }},
        {"toggleLaunchAtLogin", [](MenuBuilder& b, const MenuItem&) { b.toggleLaunchAtLogin(); }},
        {"configureHotKey", [](MenuBuilder& b, const MenuItem&) { b.configureHotKey(); }},
        {"setFolderSortType:", [](MenuBuilder& b, const MenuItem& s) { b.setFolderSortType(s); }},
        {"toggleTimerFavorite:", [](MenuBuilder& b, const MenuItem& s) { b.toggleTimerFavorite(s); }},
        {"toggleAutoAlignOnFolderOpen", [](MenuBuilder& b, const MenuItem&) { b.toggleAutoAlignOnFolderOpen(); }},
        {"showAbout", [](MenuBuilder& b, const MenuItem&) { b.showAbout(); }},
        {"quitApp", [](MenuBuilder& b, const MenuItem&) { b.quitApp(); }},
    };
    return actions;
}

}  // namespace

void MenuBuilder::performAction(const MenuItem& sender) {
    const auto& actions = actionsBySelector();
    const auto found = actions.find(sender.action);
    if (found != actions.end()) found->second(*this, sender);
}

void MenuBuilder::alignActiveWindow() {
    withDelegate(delegate, [](MenuActionDelegate& d) { d.alignActiveWindow(); });
}

void MenuBuilder::alignDesktop() {
    withDelegate(delegate, [](MenuActionDelegate& d) { d.alignDesktop(); });
}

void MenuBuilder::alignDownloads() {
    withDelegate(delegate, [](MenuActionDelegate& d) { d.alignDownloads(); });
}

void MenuBuilder::alignDocuments() {
    withDelegate(delegate, [](MenuActionDelegate& d) { d.alignDocuments(); });
}

// The tag is the slot number that addFavoriteActions stored, counted from 1, and it is passed on
// unchanged.
void MenuBuilder::alignFavorite(const MenuItem& sender) {
    withDelegate(delegate, [&](MenuActionDelegate& d) { d.alignFavorite(sender.tag); });
}

void MenuBuilder::alignAll() {
    withDelegate(delegate, [](MenuActionDelegate& d) { d.alignAll(); });
}

// No on or off value goes along, so the receiver has to work out the new state itself rather than
// rely on the item's tick.
void MenuBuilder::toggleTimer() {
    withDelegate(delegate, [](MenuActionDelegate& d) { d.toggleTimer(); });
}

// Needs a double in the item, as addTimerSection stores from the presets; with anything else the
// command ends here and the delegate is not called.
void MenuBuilder::selectInterval(const MenuItem& sender) {
    const auto seconds = representedAs<double>(sender);
    if (!seconds) return;
    withDelegate(delegate, [&](MenuActionDelegate& d) { d.selectInterval(*seconds); });
}

void MenuBuilder::selectTimerMode(const MenuItem& sender) {
    const auto mode = representedAs<TimerAlignMode>(sender);
    if (!mode) return;
    withDelegate(delegate, [&](MenuActionDelegate& d) { d.selectTimerMode(*mode); });
}

// Sets the global order, which has no default item of its own, so an item without a sort type is
// ignored here, unlike in setFolderSortType.
void MenuBuilder::changeSortType(const MenuItem& sender) {
    const auto sortType = representedAs<SortType>(sender);
    if (!sortType) return;
    withDelegate(delegate, [&](MenuActionDelegate& d) { d.changeSortType(*sortType); });
}

void MenuBuilder::chooseFavorite(const MenuItem& sender) {
    withDelegate(delegate, [&](MenuActionDelegate& d) { d.chooseFavorite(sender.tag); });
}

void MenuBuilder::clearFavorite(const MenuItem& sender) {
    withDelegate(delegate, [&](MenuActionDelegate& d) { d.clearFavorite(sender.tag); });
}

void MenuBuilder::toggleNotifications() {
    withDelegate(delegate, [](MenuActionDelegate& d) { d.toggleNotifications(); });
}

void MenuBuilder::toggleLaunchAtLogin() {
    withDelegate(delegate, [](MenuActionDelegate& d) { d.toggleLaunchAtLogin(); });
}

void MenuBuilder::configureHotKey() {
    withDelegate(delegate, [](MenuActionDelegate& d) { d.configureHotKey(); });
}

void MenuBuilder::setFolderSortType(const MenuItem& sender) {
    // The default item carries no sort type: the folder goes back to the global one.
    const auto slot = sender.tag;
    // An empty result is a valid command here and is passed on rather than stopped. An object of
    // another type also reads as empty, so it would return the folder to the global order too.
    const auto sortType = representedAs<SortType>(sender);
    withDelegate(delegate, [&](MenuActionDelegate& d) { d.setFolderSortType(slot, sortType); });
}

void MenuBuilder::toggleTimerFavorite(const MenuItem& sender) {
    withDelegate(delegate, [&](MenuActionDelegate& d) { d.toggleTimerFavorite(sender.tag); });
}

void MenuBuilder::toggleAutoAlignOnFolderOpen() {
    withDelegate(delegate, [](MenuActionDelegate& d) { d.toggleAutoAlignOnFolderOpen(); });
}

void MenuBuilder::showAbout() {
    withDelegate(delegate, [](MenuActionDelegate& d) { d.showAbout(); });
}

void MenuBuilder::quitApp() {
    withDelegate(delegate, [](MenuActionDelegate& d) { d.quitApp(); });
}

}  // namespace quorvel

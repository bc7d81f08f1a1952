/*
 * Forwards each call to the implementation in use, which use() can replace from another thread.
 * The mutex guards only the pointer: callers copy it under the lock and make the call after
 * releasing it, so a slow call doesn't hold up a change.
 */
#include "desktops/SwitchableServices.h"

namespace quorvel::desktops {

Expected<std::shared_ptr<ScriptTask>> SwitchableScriptTasks::createTask(const std::string& scriptPath) {
    std::shared_ptr<ScriptTaskService> inUse;
    {
        std::lock_guard guard(mutex_);
        inUse = inUse_;
    }
    return inUse->createTask(scriptPath);
}

void SwitchableScriptTasks::use(std::shared_ptr<ScriptTaskService> next) {
    std::lock_guard guard(mutex_);
    retired_.push_back(std::move(inUse_));
    inUse_ = std::move(next);
}

std::optional<std::string> SwitchableWorkspace::frontmostApplicationBundleIdentifier() const {
    std::shared_ptr<Workspace> inUse;
    {
        std::lock_guard guard(mutex_);
        inUse = inUse_;
    }
    return inUse->frontmostApplicationBundleIdentifier();
}

void SwitchableWorkspace::use(std::shared_ptr<Workspace> next) {
    std::lock_guard guard(mutex_);
    // The former workspace isn't kept here; a call under way holds its own reference.
    inUse_ = std::move(next);
}

std::shared_ptr<Localizer> SwitchableLocalizer::current() const {
    std::lock_guard guard(mutex_);
    return inUse_;
}

std::string SwitchableLocalizer::localizedString(const std::string& key) const {
    // The pointer current() returns lives until the call ends, even if use() replaces the
    // localizer meanwhile.
    return current()->localizedString(key);
}

std::string SwitchableLocalizer::keyCombinationText(std::uint32_t carbonModifiers, const std::string& keyText) const {
    return current()->keyCombinationText(carbonModifiers, keyText);
}

void SwitchableLocalizer::use(std::shared_ptr<Localizer> next) {
    std::lock_guard guard(mutex_);
    inUse_ = std::move(next);
}

}  // namespace quorvel::desktops

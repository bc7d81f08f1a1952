#pragma once

#include <memory>

namespace quorvel {

class Application;
class BookmarkService;
class DefaultsStore;
class Dialogs;
class FileSystem;
class HotKeyService;
class Localizer;
class Log;
class LoginItemService;
class MainQueue;
class NotificationCenter;
class ScriptTaskService;
class StatusBar;
class SystemServices;
class WindowHost;
class Workspace;

// Every service the core asks of the operating system. The program entry fills
// it with the real services; each test fills it with fakes of its own.
struct Platform {
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<Log> log;
    std::shared_ptr<Localizer> localizer;
    std::shared_ptr<DefaultsStore> defaults;
    std::shared_ptr<FileSystem> files;
    std::shared_ptr<BookmarkService> bookmarks;
    std::shared_ptr<ScriptTaskService> scriptTasks;
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<Application> application;
    std::shared_ptr<StatusBar> statusBar;
    std::shared_ptr<Dialogs> dialogs;
    std::shared_ptr<NotificationCenter> notifications;
    std::shared_ptr<HotKeyService> hotKeys;
    std::shared_ptr<WindowHost> windows;
    std::shared_ptr<LoginItemService> loginItem;
    std::shared_ptr<SystemServices> system;
};

// The platform of the running program, behind the single shared instances
// (`Settings::shared()` and the like). Installed once by the program entry,
// before any shared instance is first used.
void installSharedPlatform(Platform platform);
const Platform& sharedPlatform();

}  // namespace quorvel

/*
 * Wires the program together in a fixed order: the platform is installed before the first shared
 * instance is requested, and the controller is in its static slot before the application gets its
 * reference.
 */
#include "app/Program.h"

#include "app/AppDelegate.h"
#include "engine/AlignmentEngine.h"
#include "hotkey/HotKeyManager.h"
#include "install/ScriptInstaller.h"
#include "platform/Application.h"
#include "settings/Settings.h"

namespace quorvel {

// Holds null until runQuorvel assigns the controller.
std::shared_ptr<AppDelegate>& programController() {
    static std::shared_ptr<AppDelegate> controller;
    return controller;
}

int runQuorvel(Platform platform) {
    installSharedPlatform(platform);
    auto& controller = programController();
    const auto installer = ScriptInstaller::shared();
    // The delegate and the engine share one installer.
    controller = std::make_shared<AppDelegate>(platform, Settings::shared(), *installer, HotKeyManager::shared(),
                                               std::make_shared<AlignmentEngine>(platform, installer));
    platform.application->setDelegate(controller);
    return platform.application->run();
}

}  // namespace quorvel

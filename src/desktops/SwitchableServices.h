#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/Localizer.h"
#include "platform/ScriptTaskService.h"
#include "platform/Workspace.h"

namespace quorvel::desktops {

// Services whose implementation changes when a file manager that appears
// later takes Finder's place. Each forwards to the one in use; a service put
// out of use is kept until the program ends, so that scripts it still runs
// finish where they started and nothing waits for them at the change.
class SwitchableScriptTasks final : public ScriptTaskService {
public:
    explicit SwitchableScriptTasks(std::shared_ptr<ScriptTaskService> inUse) : inUse_(std::move(inUse)) {}
    Expected<std::shared_ptr<ScriptTask>> createTask(const std::string& scriptPath) override;
    void use(std::shared_ptr<ScriptTaskService> next);

private:
    mutable std::mutex mutex_;
    std::shared_ptr<ScriptTaskService> inUse_;
    std::vector<std::shared_ptr<ScriptTaskService>> retired_;
};

class SwitchableWorkspace final : public Workspace {
public:
    explicit SwitchableWorkspace(std::shared_ptr<Workspace> inUse) : inUse_(std::move(inUse)) {}
    std::optional<std::string> frontmostApplicationBundleIdentifier() const override;
    void use(std::shared_ptr<Workspace> next);

private:
    mutable std::mutex mutex_;
    std::shared_ptr<Workspace> inUse_;
};

// The texts: a real file manager's name replaces Finder's from the change on.
class SwitchableLocalizer final : public Localizer {
public:
    explicit SwitchableLocalizer(std::shared_ptr<Localizer> inUse) : inUse_(std::move(inUse)) {}
    std::string localizedString(const std::string& key) const override;
    std::string keyCombinationText(std::uint32_t carbonModifiers, const std::string& keyText) const override;
    void use(std::shared_ptr<Localizer> next);

private:
    std::shared_ptr<Localizer> current() const;

    mutable std::mutex mutex_;
    std::shared_ptr<Localizer> inUse_;
};

}  // namespace quorvel::desktops

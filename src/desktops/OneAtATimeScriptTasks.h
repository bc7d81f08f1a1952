#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/ScriptTaskService.h"

namespace quorvel::desktops {

// Script runs against a real desktop, one at a time: a run that arrives
// while another runs waits its turn, in order, and starts when the one
// before has completed. At most `waiting` runs wait; one more is refused at
// once with an error, so a flood of requests can neither pile up without
// end nor start a thread each. No thread of its own: the next run is
// started from the completion of the one before.
class OneAtATimeScriptTasks final : public ScriptTaskService {
public:
    // Eight waiting runs cover every alignment a user can ask for at once
    // (a hot key, a timer tick, an opened folder, a few commands).
    static constexpr std::size_t kMostWaiting = 8;

    explicit OneAtATimeScriptTasks(std::shared_ptr<ScriptTaskService> inner, std::size_t waiting = kMostWaiting);

    Expected<std::shared_ptr<ScriptTask>> createTask(const std::string& scriptPath) override;

    struct Turns;

private:
    std::shared_ptr<ScriptTaskService> inner_;
    std::shared_ptr<Turns> turns_;
};

}  // namespace quorvel::desktops

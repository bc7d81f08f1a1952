#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace quorvel::test {

// Alerts and open panels with scripted answers. Every dialogue shown is
// recorded in order; an alert without a scripted answer answers its last
// button (the cancel button of our alerts), a panel without one is cancelled.
class FakeDialogs : public Dialogs {
public:
    int runAlert(const AlertDescription& alert) override {
        alerts.push_back(alert);
        shown.push_back("alert:" + alert.messageText);
        if (onShow) onShow();
        if (alertAnswers.empty()) return kAlertFirstButtonReturn + static_cast<int>(alert.buttons.size()) - 1;
        const int answer = alertAnswers.front();
        alertAnswers.pop_front();
        return answer;
    }

    OpenPanelResult runOpenPanel(const OpenPanelDescription& panel) override {
        panels.push_back(panel);
        shown.push_back("panel:" + panel.message);
        if (onShow) onShow();
        return nextPanelAnswer();
    }

    void beginOpenPanel(const OpenPanelDescription& panel, std::function<void(OpenPanelResult)> completion) override {
        panels.push_back(panel);
        shown.push_back("sheet:" + panel.message);
        pendingPanels.push_back(std::move(completion));
    }

    // Answers the oldest non-modal panel.
    void answerPanel(OpenPanelResult result) {
        auto completion = std::move(pendingPanels.front());
        pendingPanels.pop_front();
        completion(std::move(result));
    }

    std::deque<int> alertAnswers;
    std::deque<OpenPanelResult> panelAnswers;
    std::function<void()> onShow;  // runs while each modal dialogue is up

    std::vector<AlertDescription> alerts;
    std::vector<OpenPanelDescription> panels;
    std::vector<std::string> shown;
    std::deque<std::function<void(OpenPanelResult)>> pendingPanels;

private:
    OpenPanelResult nextPanelAnswer() {
        if (panelAnswers.empty()) return OpenPanelResult{kModalResponseCancel, std::nullopt};
        auto answer = panelAnswers.front();
        panelAnswers.pop_front();
        return answer;
    }
};

}  // namespace quorvel::test

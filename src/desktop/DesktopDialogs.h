#pragma once

#include "platform/Dialogs.h"

namespace quorvel {

// Alerts as QMessageBox, open panels as Qt's own (non-native) file dialog.
class DesktopDialogs final : public Dialogs {
public:
    int runAlert(const AlertDescription& alert) override;
    OpenPanelResult runOpenPanel(const OpenPanelDescription& panel) override;
    void beginOpenPanel(const OpenPanelDescription& panel, std::function<void(OpenPanelResult)> completion) override;
};

}  // namespace quorvel

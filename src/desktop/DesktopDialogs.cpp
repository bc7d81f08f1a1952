#include "desktop/DesktopDialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace quorvel {
namespace {

QFileDialog* makePanel(const OpenPanelDescription& panel) {
    auto* dialog = new QFileDialog;
    // Without a folder of its own the panel opens in the home folder, not in
    // the last folder a panel of this program showed (the scripts folder).
    if (!panel.directory) dialog->setDirectory(QDir::home());
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setWindowTitle(QString::fromStdString(panel.message));
    if (!panel.prompt.empty()) dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(panel.prompt));
    if (panel.canChooseDirectories && !panel.canChooseFiles) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        if (panel.directory) {
            // The folder the panel opens on is the one chosen until the user picks another.
            const QDir folder(QString::fromStdString(*panel.directory));
            dialog->setDirectory(folder);
            dialog->selectFile(folder.absolutePath());
        }
    } else {
        if (panel.directory) dialog->setDirectory(QString::fromStdString(*panel.directory));
        dialog->setFileMode(panel.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    dialog->setOption(QFileDialog::ReadOnly, !panel.canCreateDirectories);
    if (panel.showsHiddenFiles) dialog->setFilter(dialog->filter() | QDir::Hidden);
    // The message is the panel's instructions: in the dialog itself, since a
    // window title is not seen without a window manager.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()); grid && !panel.message.empty()) {
        auto* instructions = new QLabel(QString::fromStdString(panel.message), dialog);
        instructions->setObjectName("panelMessage");
        instructions->setWordWrap(true);
        grid->addWidget(instructions, grid->rowCount(), 0, 1, grid->columnCount());
    }
    return dialog;
}

OpenPanelResult resultOf(const QFileDialog& dialog, int code) {
    const QStringList chosen = dialog.selectedFiles();
    if (code != QDialog::Accepted || chosen.isEmpty()) return {kModalResponseCancel, std::nullopt};
    return {kModalResponseOK, chosen.front().toStdString()};
}

}  // namespace

int DesktopDialogs::runAlert(const AlertDescription& alert) {
    QMessageBox box(alert.style == kAlertStyleInformational ? QMessageBox::Information : QMessageBox::Warning,
                    QString::fromStdString(alert.messageText), QString::fromStdString(alert.messageText));
    box.setInformativeText(QString::fromStdString(alert.informativeText));
    std::vector<QAbstractButton*> buttons;
    const std::vector<std::string> titles = alert.buttons.empty() ? std::vector<std::string>{"OK"} : alert.buttons;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // The first button is the default; the roles only order them, we read the answer by position.
        const auto role = i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
        buttons.push_back(box.addButton(QString::fromStdString(titles[i]), role));
    }
    box.setDefaultButton(static_cast<QPushButton*>(buttons.front()));
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i]) return kAlertFirstButtonReturn + static_cast<int>(i);
    }
    // Closed without a button (the window's close button): the last button, which is the way out.
    return kAlertFirstButtonReturn + static_cast<int>(buttons.size()) - 1;
}

OpenPanelResult DesktopDialogs::runOpenPanel(const OpenPanelDescription& panel) {
    QFileDialog* dialog = makePanel(panel);
    const int code = dialog->exec();
    const OpenPanelResult result = resultOf(*dialog, code);
    delete dialog;
    return result;
}

void DesktopDialogs::beginOpenPanel(const OpenPanelDescription& panel,
                                    std::function<void(OpenPanelResult)> completion) {
    QFileDialog* dialog = makePanel(panel);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes on the main thread, once.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, completion = std::move(completion)](int code) {
        if (completion) completion(resultOf(*dialog, code));
    });
    dialog->open();
}

}  // namespace quorvel

// The yardstick for the tray measures: a Qt tray icon with a static menu and
// nothing else. The menu's entries (titles, separators, check marks,
// submenus) come from a JSON file taken from Quorvel's own menu, so both
// programs export the same tree; this one builds it once and never touches
// it again.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Fills the menu from the entries and answers how many it made, submenus' included.
int addEntries(QMenu& menu, const QJsonArray& entries) {
    int count = 0;
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        ++count;
        if (entry["separator"].toBool()) {
            menu.addSeparator();
            continue;
        }
        const QString label = entry["label"].toString();
        const QJsonArray children = entry["children"].toArray();
        if (!children.isEmpty()) {
            QMenu* submenu = menu.addMenu(label);
            count += addEntries(*submenu, children);
            continue;
        }
        QAction* action = menu.addAction(label);
        action->setEnabled(entry["enabled"].toBool(true));
        if (entry["checkable"].toBool()) {
            action->setCheckable(true);
            action->setChecked(entry["checked"].toBool());
        }
    }
    return count;
}

QIcon squareIcon() {
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(3, 3, 16, 16, Qt::black);
    return QIcon(pixmap);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "Usage: bare_tray_app MENU_JSON [TICK_SECONDS]\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bare_tray_app: cannot read %s\n", argv[1]);
        return 1;
    }
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).array();

    QMenu menu;
    const int count = addEntries(menu, entries);
    QSystemTrayIcon tray(squareIcon());
    tray.setToolTip("Bare tray app");
    tray.setContextMenu(&menu);
    tray.show();
    // With a tick: a repeating timer whose handler does nothing, the least
    // that any program looking at something every few seconds costs.
    QTimer tick;
    if (argc == 3) {
        QObject::connect(&tick, &QTimer::timeout, [] {});
        tick.start(static_cast<int>(std::atof(argv[2]) * 1000));
    }
    std::printf("bare_tray_app: %d menu entries\n", count);
    std::fflush(stdout);
    return app.exec();
}

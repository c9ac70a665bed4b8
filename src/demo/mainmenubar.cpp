#include "demo/mainmenubar.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

#include "host/errors.h"

namespace {

QPointer<MainMenuBar>& sharedInstance() {
    static QPointer<MainMenuBar> instance;
    return instance;
}

// A menu item with its name and caption; auto-enabled.
QAction* addItem(QMenu* menu, const char* name, const QString& text) {
    QAction* item = menu->addAction(text);
    item->setObjectName(QString::fromLatin1(name));
    item->setEnabled(true);
    return item;
}

QAction* addNamedSeparator(QMenu* menu, const char* name) {
    QAction* item = menu->addSeparator();
    item->setObjectName(QString::fromLatin1(name));
    item->setEnabled(true);
    return item;
}

}  // namespace

MainMenuBar* MainMenuBar::Shared() {
    auto& instance = sharedInstance();
    if (!instance) instance = new MainMenuBar();
    return instance.data();
}

void MainMenuBar::DeleteShared() { delete sharedInstance().data(); }

MainMenuBar::MainMenuBar() : QMenuBar(nullptr) {
    setObjectName(QStringLiteral("MainMenuBar"));
    BuildFileMenu();
    BuildEditMenu();
}

QMenu* MainMenuBar::addNamedMenu(const char* name, const QString& text) {
    auto* menu = new QMenu(text, this);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setShortcut(QKeySequence());
    menu->menuAction()->setEnabled(true);
    addMenu(menu);
    return menu;
}

void MainMenuBar::BuildFileMenu() {
    QMenu* fileMenu = addNamedMenu("FileMenu", QStringLiteral("&File"));

    // Quit closes every window, as the platform's quit command does, then
    // ends the event loop.
    QAction* quit = addItem(fileMenu, "FileQuit", QStringLiteral("&Quit"));
    quit->setMenuRole(QAction::QuitRole);
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    // Whichever window has the keyboard (a dialog, or a window the desktop
    // has not activated), Ctrl+Q quits.
    quit->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(quit, &QAction::triggered, quit, [] {
        host::Guard("FileQuit", [] {
            QApplication::closeAllWindows();
            QCoreApplication::quit();
        });
    });
}

void MainMenuBar::BuildEditMenu() {
    QMenu* editMenu = addNamedMenu("EditMenu", QStringLiteral("&Edit"));

    // The editing commands have no handlers of their own: a focused editor
    // takes their shortcuts first, as the platform does.
    addItem(editMenu, "EditUndo", QStringLiteral("&Undo"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    addNamedSeparator(editMenu, "EditSeparator1");
    addItem(editMenu, "EditCut", QStringLiteral("Cu&t"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    addItem(editMenu, "EditCopy", QStringLiteral("&Copy"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    addItem(editMenu, "EditPaste", QStringLiteral("&Paste"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    addItem(editMenu, "EditClear", QStringLiteral("&Delete"))->setShortcut(QKeySequence());
    addNamedSeparator(editMenu, "EditSeparator2");
    addItem(editMenu, "EditSelectAll", QStringLiteral("Select &All"))
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
}

QAction* MainMenuBar::Item(const QString& name) const { return findChild<QAction*>(name); }

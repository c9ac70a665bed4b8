#pragma once
#include <QMenuBar>

class QAction;
class QMenu;

// The application's menu bar: a File menu with Quit and an Edit menu with the
// standard editing commands. One instance is created on first use and shared
// by the application and its window.
//
// Every menu and item carries its name as objectName, so it is found by
// looking the name up among the menu bar's children (a menu's own QAction
// carries the menu's name as well).
class MainMenuBar : public QMenuBar {
public:
    // The shared instance, created on first use. A window that shows it takes
    // it as a child and hands it back when it is destroyed.
    static MainMenuBar* Shared();
    // Destroys the shared instance (the application does so when it ends).
    static void DeleteShared();

    // The item (or a menu's own action) of the given name; nullptr if none.
    QAction* Item(const QString& name) const;

private:
    MainMenuBar();
    void BuildFileMenu();
    void BuildEditMenu();

    QMenu* addNamedMenu(const char* name, const QString& text);
};

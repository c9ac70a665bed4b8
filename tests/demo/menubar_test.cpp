/*
 * Checks the menu bar that Window1 shows. It must be the single MainMenuBar::Shared instance, with
 * a File and an Edit menu whose actions are found by object name and carry set captions,
 * shortcuts, separators and roles. It has no parent, so it outlives each window. Its Quit action
 * closes the window and ends the event loop with code 0. The helpers read a menu's actions in
 * order and compare them with a table of expected rows.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>
#include <vector>

#include "demo/mainmenubar.h"
#include "demo/window1.h"

namespace {

// One expected action; a separator row has empty text and an empty shortcut.
struct ItemCase {
    const char* name;
    const char* text;
    const char* shortcut;  // portable text; "" for none
    bool separator;
};

// findChild searches the whole bar by the menu's object name. A missing menu gives an empty list,
// which fails the size check in expectItems.
std::vector<QAction*> itemsOf(const QMenuBar& bar, const char* menuName) {
    auto* menu = bar.findChild<QMenu*>(QString::fromLatin1(menuName));
    if (!menu) return {};
    auto actions = menu->actions();
    return {actions.begin(), actions.end()};
}

// Checks the count and the order, then each action's name, caption, shortcut, separator flag and
// enabled state. It also checks that a search by name from the bar returns that same action.
void expectItems(const QMenuBar& bar, const char* menuName, const std::vector<ItemCase>& expected) {
    std::vector<QAction*> items = itemsOf(bar, menuName);
    ASSERT_EQ(items.size(), expected.size()) << menuName;
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(items[i]->objectName(), QString::fromLatin1(expected[i].name));
        EXPECT_EQ(items[i]->text(), QString::fromLatin1(expected[i].text));
        // An empty string builds an empty key sequence, which matches an action with no shortcut.
        EXPECT_EQ(items[i]->shortcut(), QKeySequence(QString::fromLatin1(expected[i].shortcut)));
        EXPECT_EQ(items[i]->isSeparator(), expected[i].separator);
        EXPECT_TRUE(items[i]->isEnabled());
        EXPECT_EQ(bar.findChild<QAction*>(QString::fromLatin1(expected[i].name)), items[i]);
    }
}

}  // namespace

TEST(MainMenuBar, FileThenEditWithTheirItemsCaptionsAndShortcuts) {
    Window1 window;
    // The window's menu widget must be the shared bar.
    auto* bar = qobject_cast<QMenuBar*>(window.menuWidget());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, MainMenuBar::Shared());

    auto menus = bar->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->objectName(), "FileMenu");
    EXPECT_EQ(menus[0]->text(), "&File");
    EXPECT_EQ(menus[1]->objectName(), "EditMenu");
    EXPECT_EQ(menus[1]->text(), "&Edit");
    // The menu titles themselves carry no shortcut.
    for (QAction* m : menus) EXPECT_TRUE(m->shortcut().isEmpty());

    expectItems(*bar, "FileMenu", {{"FileQuit", "&Quit", "Ctrl+Q", false}});
    expectItems(*bar, "EditMenu",
                {{"EditUndo", "&Undo", "Ctrl+Z", false},
                 {"EditSeparator1", "", "", true},
                 {"EditCut", "Cu&t", "Ctrl+X", false},
                 {"EditCopy", "&Copy", "Ctrl+C", false},
                 {"EditPaste", "&Paste", "Ctrl+V", false},
                 {"EditClear", "&Delete", "", false},
                 {"EditSeparator2", "", "", true},
                 {"EditSelectAll", "Select &All", "Ctrl+A", false}});
    // QuitRole marks the action as the application's quit action for the platform.
    EXPECT_EQ(MainMenuBar::Shared()->Item("FileQuit")->menuRole(), QAction::QuitRole);
    // "Ctrl" is the platform's command modifier (Cmd on macOS).
    EXPECT_EQ(MainMenuBar::Shared()->Item("FileQuit")->shortcut(), QKeySequence(Qt::ControlModifier | Qt::Key_Q));
}

TEST(MainMenuBar, OutlivesTheWindowsThatShowIt) {
    MainMenuBar* shared = MainMenuBar::Shared();
    {
        Window1 first;
        EXPECT_EQ(first.menuWidget(), shared);
    }
    ASSERT_EQ(MainMenuBar::Shared(), shared);
    // With no parent, the bar is not deleted with the first window and is reused by the second.
    EXPECT_EQ(shared->parent(), nullptr);
    Window1 second;
    EXPECT_EQ(second.menuWidget(), shared);
    EXPECT_NE(shared->Item("EditSelectAll"), nullptr);
}

TEST(MainMenuBar, QuitClosesTheWindowAndEndsTheEventLoop) {
    Window1 window;
    window.show();
    ASSERT_TRUE(window.isVisible());
    // A safety net so that a broken Quit fails instead of hanging.
    QTimer safety;
    safety.setSingleShot(true);
    // Exit code 2 from the safety timer makes the exec check below fail.
    QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    safety.start(10000);
    // Queued with a zero delay, so the trigger runs inside the event loop that exec starts.
    QTimer::singleShot(0, qApp, [] { MainMenuBar::Shared()->Item("FileQuit")->trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(window.isVisible());
    // Quit also closes the canvas, not only hides the window.
    EXPECT_FALSE(window.Driftpane1->IsOpen());
}

// The Qt Designer plugin, as Designer and QUiLoader use it: it offers the
// control, and a .ui file that places it sets its properties.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QMetaProperty>
#include <QSize>
#include <QUiLoader>
#include <QWidget>
#include <cstdlib>
#include <memory>

namespace {

// Returns null when the file cannot be opened; the caller owns the widget QUiLoader builds.
std::unique_ptr<QWidget> load(QUiLoader& loader, const char* path) {
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    return std::unique_ptr<QWidget>(loader.load(&file));
}

// One loader for all tests; the lambda runs only on the first call and replaces all plugin paths
// with the build's plugin folder, so the plugin under test is the only one found there.
QUiLoader& pluginLoader() {
    static QUiLoader loader;
    static const bool pathSet = [] {
        loader.clearPluginPaths();
        loader.addPluginPath(QString::fromUtf8(DRIFTPANE_DESIGNER_PLUGIN_DIR));
        return true;
    }();
    (void)pathSet;
    return loader;
}

TEST(DesignerPlugin, OffersTheControl) {
    QUiLoader& loader = pluginLoader();
    // The control is listed under its class name, namespace included.
    EXPECT_TRUE(loader.availableWidgets().contains("driftpane::DriftpaneWidget")) << loader.errorString().toStdString();
    QWidget* made = loader.createWidget("driftpane::DriftpaneWidget", nullptr, "made");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->inherits("driftpane::DriftpaneWidget"));
    // A control made directly, without a form, has zoom 1 and friction 20.
    EXPECT_EQ(made->property("zoom").toDouble(), 1.0);
    EXPECT_EQ(made->property("friction").toDouble(), 20.0);
    delete made;
}

TEST(DesignerPlugin, UiFileSetsTheProperties) {
    std::unique_ptr<QWidget> form = load(pluginLoader(), DRIFTPANE_TEST_UI_FILE);
    ASSERT_TRUE(form) << pluginLoader().errorString().toStdString();
    auto* canvas = form->findChild<QWidget*>("canvas");
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(canvas->inherits("driftpane::DriftpaneWidget")) << canvas->metaObject()->className();

    // The values the test form is expected to set, each compared through the property system.
    const struct {
        const char* name;
        QVariant value;
    } expected[] = {
        {"zoom", 2.5},
        {"minZoom", 0.25},
        {"maxZoom", 4.0},
        {"friction", 35.0},
        {"scrollPast", false},
        {"scrollBarSize", 14},
        {"scrollBarColor", QColor(200, 40, 30)},
        {"scrollBarBorderColor", QColor(10, 20, 30)},
        {"contentSize", QSize(3000, 2000)},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(canvas->property(e.name), e.value) << canvas->property(e.name).toString().toStdString();
    }
    const QMetaProperty mode =
        canvas->metaObject()->property(canvas->metaObject()->indexOfProperty("renderMode"));
    ASSERT_TRUE(mode.isEnumType());
    EXPECT_STREQ(mode.enumerator().valueToKey(canvas->property("renderMode").toInt()), "Vector");

    // The control shows with the form, at the form's size.
    form->show();
    // processEvents lets the layout run so the canvas gets its size from the form.
    QApplication::processEvents();
    EXPECT_GT(canvas->width(), 400);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // offscreen is used unless the environment already names a platform; it must be set before
    // QApplication is constructed.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

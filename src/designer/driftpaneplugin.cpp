/*
 * Registers driftpane::DriftpaneWidget with Qt Designer through QDesignerCustomWidgetInterface.
 * The returned strings give the class name, the widget-box group, the tooltip and help text, and
 * the header that uic-generated code includes. createWidget builds a fresh DriftpaneWidget for
 * each instance placed on a form, and domXml gives new instances a 320 x 240 geometry. initialize
 * only records that it ran, which isInitialized then reports. The widget has no icon and is not a
 * container, so Designer accepts no child widgets dropped onto it.
 */
#include "designer/driftpaneplugin.h"

#include <QIcon>

#include "qt/driftpanewidget.h"

namespace driftpane {

DriftpaneDesignerPlugin::DriftpaneDesignerPlugin(QObject* parent) : QObject(parent) {}

QString DriftpaneDesignerPlugin::name() const { return QStringLiteral("driftpane::DriftpaneWidget"); }
QString DriftpaneDesignerPlugin::group() const { return QStringLiteral("Driftpane"); }
QString DriftpaneDesignerPlugin::toolTip() const {
    return QStringLiteral("A scrollable, zoomable, layered drawing surface with inertial scrolling");
}
QString DriftpaneDesignerPlugin::whatsThis() const {
    return QStringLiteral("Driftpane: content painted by the program in layers, scrolled with inertia and "
                          "zoomed; its settings are the widget's properties.");
}
// The installed include path, which is different from the in-tree path this file includes.
QString DriftpaneDesignerPlugin::includeFile() const { return QStringLiteral("<driftpane/qt/driftpanewidget.h>"); }
QIcon DriftpaneDesignerPlugin::icon() const { return {}; }
bool DriftpaneDesignerPlugin::isContainer() const { return false; }
QWidget* DriftpaneDesignerPlugin::createWidget(QWidget* parent) { return new DriftpaneWidget(parent); }
bool DriftpaneDesignerPlugin::isInitialized() const { return initialized_; }
void DriftpaneDesignerPlugin::initialize(QDesignerFormEditorInterface*) { initialized_ = true; }

// The class attribute must equal name() so that Designer links this XML to the plugin.
QString DriftpaneDesignerPlugin::domXml() const {
    return QStringLiteral(
        "<ui language=\"c++\">\n"
        " <widget class=\"driftpane::DriftpaneWidget\" name=\"driftpane\">\n"
        "  <property name=\"geometry\"><rect><x>0</x><y>0</y><width>320</width><height>240</height></rect>"
        "</property>\n"
        " </widget>\n"
        "</ui>\n");
}

}  // namespace driftpane

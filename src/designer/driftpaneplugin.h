#pragma once
// Qt Designer's plugin for the control: puts driftpane::DriftpaneWidget in
// the widget box ("Driftpane" group), with its properties in the property
// editor. uic writes `#include <driftpane/qt/driftpanewidget.h>` for it.
#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace driftpane {

class DriftpaneDesignerPlugin : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetInterface")
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    explicit DriftpaneDesignerPlugin(QObject* parent = nullptr);

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override;
    QWidget* createWidget(QWidget* parent) override;
    bool isInitialized() const override;
    void initialize(QDesignerFormEditorInterface* core) override;
    QString domXml() const override;

private:
    bool initialized_ = false;  // initialize() has run; default false
};

}  // namespace driftpane

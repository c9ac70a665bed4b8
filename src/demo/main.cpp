#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("Untitled");
    w.resize(1078, 822);
    w.show();
    return app.exec();
}

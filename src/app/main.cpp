// Program entry.
#include <QApplication>
#include <QWidget>

#include "platform/sysutils.h"

int main(int argc, char** argv) {
    kardeno::SetCommandLine(argc, argv);
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle("Velmor software");
    w.resize(400, 120);
    w.show();
    return app.exec();
}

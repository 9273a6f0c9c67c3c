#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("glyphex");
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Glyphex v" GLYPHEX_VERSION));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("就绪"), &dialog));
    dialog.resize(640, 400);
    return dialog.exec();
}

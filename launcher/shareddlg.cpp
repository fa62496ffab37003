/*
 * Builds the yes-or-no question about one shared file. The buttons end the dialog with message box
 * ids instead of Qt's Accepted and Rejected, so the caller compares the result of exec() with
 * winIdYes.
 */
#include "launcher/shareddlg.h"

#include "platform/win/msgbox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CSharedFileDlg::CSharedFileDlg(const std::string& path, QWidget* parent) : QDialog(parent) {
    setWindowTitle(" ");
    auto* detected = new QLabel(QString("Uninstall has detected that the system file: %1 may no longer be needed.")
                                    .arg(QString::fromStdString(path)));
    detected->setObjectName("1006");
    detected->setWordWrap(true);
    auto* question =
        new QLabel("Do you wish to remove this file?\r\nThe file may be needed by other applications.");
    question->setObjectName("1007");
    auto* yes = new QPushButton("&Yes");
    auto* no = new QPushButton("&No");
    // Enter therefore answers Yes.
    yes->setDefault(true);
    connect(yes, &QPushButton::clicked, this, [this] { done(winIdYes); });
    connect(no, &QPushButton::clicked, this, [this] { done(winIdNo); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addWidget(no);
    // Setting the layout on the dialog makes the dialog the parent of the labels and buttons,
    // which are then deleted with it.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(detected);
    layout->addWidget(question);
    layout->addLayout(buttons);
}

// CSharedFileDlg, dialog 131: asks whether a shared system library no
// product counts on any more may be removed. Yes (the default) ends it with
// winIdYes, No with winIdNo. Main thread only.
#pragma once
#include <QDialog>

#include <string>

class CSharedFileDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CSharedFileDlg(const std::string& path, QWidget* parent = nullptr);
};

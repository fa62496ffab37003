// The updater's window, `CMERKAutomatedUpdate`: one modal dialog hosting four
// pages in turn, moved between by Back and Next - the introduction, the
// product search, the list of products found and the download page - with
// the information dialog that shows an update's text and prints it, the
// restart form's status dialog and the about box. Qt widgets; the pages'
// logic is the search (products.h) and the session (session.h). Main
// thread only.
#pragma once

#include "updater/session.h"

#include <QDialog>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

class CMERKSearchDlg;
class CMERKFoundProductsDlg;
class CMERKDownLoadPage;

class CMERKAutomatedUpdate : public QDialog {
    Q_OBJECT
  public:
    // singleProduct: the list holds the "/i:" product and the wizard starts
    // on the download page.
    CMERKAutomatedUpdate(FtpServer server, UpdatePlaces places, bool singleProduct);
    ~CMERKAutomatedUpdate() override;

    void Next();
    void Back();
    int pageIndex() const { return index_; }
    // The buttons as a page sets them; an empty caption keeps Cancel's text.
    void setButtons(bool next, bool back, bool cancel, const QString& cancelCaption = {});
    void postNext();

  private:
    void showPage(int index);

    QStackedWidget* pages_ = nullptr;
    CMERKSearchDlg* search_ = nullptr;
    CMERKFoundProductsDlg* found_ = nullptr;
    CMERKDownLoadPage* download_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* cancel_ = nullptr;
    int index_ = 0;
};

// The information dialog on a downloaded text: Continue (accepted) or
// Cancel; Print prints it. The file is deleted once read.
class CMERKInfoDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CMERKInfoDlg(const std::string& textFile, QWidget* parent = nullptr);
    // False when the text is too large to show (it is declined then).
    bool loaded() const { return loaded_; }

  private:
    void print();
    std::string text_;
    std::string documentName_;
    bool loaded_ = false;
};

// The status dialog of the restart form, modeless: its text in control
// 1001; its Cancel button does not close it.
class CMERKStatusDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CMERKStatusDlg(const QString& text);

  protected:
    void reject() override {}
};

// Help: "MERKPat.hlp" in the current folder, else the current folder
// changes to its parent and the file is looked for there; it opens at its
// contents. False (after the help engine's box) when it cannot.
bool merkPatHelp();

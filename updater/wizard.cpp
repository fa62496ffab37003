// The wizard and its pages. The download page is the session's view: what
// the session shows lands in its controls, and its pump runs the Qt event
// loop so Stop and the wizard's buttons work while the session runs.
#include "updater/wizard.h"

#include "platform/fs/dosfs.h"
#include "platform/help/help.h"
#include "updater/animation.h"
#include "updater/infoprint.h"
#include "updater/products.h"

#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <fstream>
#include <iterator>

namespace {

constexpr size_t kMaxInformation = 1 << 20; // a larger text is declined, never allocated

// Waits in an event loop of its own, so clicks and repaints are handled meanwhile. Callers must
// expect their own slots to be entered again before this returns.
void pauseMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The picture beside the pages: a road running into the distance.
QPixmap wizardPicture() {
    QPixmap picture(120, 240);
    QPainter p(&picture);
    QLinearGradient sky(0, 0, 0, 240);
    sky.setColorAt(0, QColor(24, 40, 96));
    sky.setColorAt(1, QColor(120, 160, 220));
    p.fillRect(picture.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 120, 40));
    p.drawRect(0, 150, 120, 90);
    p.setBrush(QColor(70, 70, 70));
    // The road narrows from 100 pixels at the bottom edge to 10 at the horizon, y = 150, where the
    // grass also begins.
    p.drawPolygon(QPolygon({QPoint(55, 150), QPoint(65, 150), QPoint(110, 240), QPoint(10, 240)}));
    p.setPen(QPen(QColor(240, 240, 240), 2, Qt::DashLine));
    p.drawLine(60, 152, 60, 238);
    return picture;
}

// The label has no parent yet; the widget whose layout takes it becomes its owner.
QLabel* wrapped(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Page 500.
class CMERKIntroDlg : public QWidget {
  public:
    CMERKIntroDlg() {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(wrapped("This tool will first search your system for installed products. \n\nOnce all products "
                                  "have been found, it will log on to the Internet, download the latest version and "
                                  "perform all necessary updates."));
        layout->addWidget(wrapped("Be sure to close all Tamblin Software products before beginning this process, or "
                                  "updating will not be complete."));
        layout->addStretch();
    }
};

// Page 501.
class CMERKSearchDlg : public QWidget {
  public:
    explicit CMERKSearchDlg(CMERKAutomatedUpdate& frame) : frame_(frame) {
        auto* layout = new QVBoxLayout(this);
        status_ = wrapped("Press the start button to begin the search for Products.");
        layout->addWidget(status_);
        animation_ = new MerkAnimation(MerkAnimation::search);
        animation_->hide();
        layout->addWidget(animation_);
        start_ = new QPushButton("&Start");
        start_->setObjectName("1010");
        start_->setToolTip("Start product search");
        layout->addWidget(start_, 0, Qt::AlignLeft);
        auto* group = new QGroupBox("Search Status:");
        auto* lines = new QVBoxLayout(group);
        last_ = new QLabel("Last product found: ");
        count_ = new QLabel("Number of products found: 0");
        lines->addWidget(last_);
        lines->addWidget(count_);
        layout->addWidget(group);
        layout->addStretch();
        connect(start_, &QPushButton::clicked, this, [this] { Start(); });
    }
    // Reached from the button and, when no products are known yet, from the wizard's Next. It runs
    // the whole search before returning, then either moves the wizard on or leaves Next disabled
    // so that an empty product page is not reached.
    void Start() {
        if (searched_) return;
        // Set before the search because its pauses run the event loop, and a click on the button
        // would otherwise start a second search inside the first. It is not cleared, so this page
        // searches once.
        searched_ = true;
        start_->setText("&Stop");
        status_->setText("Please wait while we search your system for installed components.");
        frame_.setButtons(false, false, true);
        animation_->show();
        QApplication::setOverrideCursor(Qt::BusyCursor);
        SearchCorvanDirs([this](const std::string& title, int count) {
            last_->setText(QString::fromStdString("Last product found: " + title));
            count_->setText(QString("Number of products found: %1").arg(count));
            // Keeps a find readable for 200 ms and lets the labels and the animation repaint while
            // the search holds the thread.
            pauseMs(200);
        });
        // Override cursors form a stack, so this must match the one set before the search or the
        // busy cursor would stay.
        QApplication::restoreOverrideCursor();
        animation_->hide();
        start_->hide();
        if (productFound()) {
            status_->setText("Search is now complete.\nClick Next to continue updating");
            frame_.setButtons(true, true, true);
            frame_.postNext();
        } else {
            status_->setText("Unable to locate any valid Products.\nPlease check to see if your product(s) have been "
                             "installed.");
            frame_.setButtons(false, true, true);
        }
    }

  private:
    CMERKAutomatedUpdate& frame_;
    QLabel* status_;
    MerkAnimation* animation_;
    QPushButton* start_;
    QLabel* last_;
    QLabel* count_;
    bool searched_ = false;
};

// Page 502.
class CMERKFoundProductsDlg : public QWidget {
  public:
    CMERKFoundProductsDlg() {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(wrapped("We have detected that you have the following products on your system. \n\nPlease "
                                  "select the products you wish to check for updates."));
        list_ = new QTreeWidget;
        list_->setObjectName("1011");
        list_->setHeaderLabels({"Product(s) Found", "Last Checked"});
        list_->setRootIsDecorated(false);
        list_->setToolTip("Click on the check box to select product");
        layout->addWidget(list_);
        // A tick goes straight into the shared product list, where the download page and the
        // session read it. The index comes from the item's own data, and the bounds test ignores
        // an item whose index the list no longer has.
        connect(list_, &QTreeWidget::itemChanged, this, [](QTreeWidgetItem* item, int) {
            const size_t row = item->data(0, Qt::UserRole).toULongLong();
            if (row < productList().size()) productList()[row]->selected = item->checkState(0) == Qt::Checked;
        });
    }
    void OnShow() {
        // Filled on the first visit with products; coming back keeps the rows and the user's
        // ticks.
        if (list_->topLevelItemCount() > 0) return;
        for (size_t i = 0; i < productList().size(); ++i) {
            const InstalledProduct& p = *productList()[i];
            auto* item = new QTreeWidgetItem({QString::fromStdString(p.title), QString::fromStdString(p.patchDate)});
            item->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
            // Index and tick are set before the item joins the tree, so filling the list does not
            // fire itemChanged.
            item->setCheckState(0, p.selected ? Qt::Checked : Qt::Unchecked);
            list_->addTopLevelItem(item);
        }
        list_->resizeColumnToContents(0);
    }

  private:
    QTreeWidget* list_;
};

// Page 503: the session's view.
class CMERKDownLoadPage : public QWidget, public DownloadView {
  public:
    // The session receives this page as its view before the controls exist. That works because its
    // constructor merely stores the reference.
    CMERKDownLoadPage(CMERKAutomatedUpdate& frame, FtpServer server, UpdatePlaces places)
        : frame_(frame), session_(*this, std::move(server), std::move(places)) {
        auto* layout = new QVBoxLayout(this);
        list_ = new QTreeWidget;
        list_->setObjectName("1022");
        list_->setHeaderLabels({"Product", "Status"});
        list_->setRootIsDecorated(false);
        layout->addWidget(list_);
        status_ = wrapped("");
        status_->setObjectName("1002");
        status_->setMinimumHeight(48);
        layout->addWidget(status_);
        progress_ = new QProgressBar;
        progress_->setRange(0, 100);
        layout->addWidget(progress_);
        animation_ = new MerkAnimation(MerkAnimation::download);
        animation_->hide();
        layout->addWidget(animation_);
        start_ = new QPushButton("&Start");
        start_->setObjectName("1018");
        layout->addWidget(start_, 0, Qt::AlignLeft);
        connect(start_, &QPushButton::clicked, this, [this] { session_.OnStart(); });
        // Must stay last: it calls showStatus, showProgress and showAnimation, which use the
        // controls created above.
        session_.OnInitDialog();
    }
    void OnShow() { session_.OnShow(); }

    void showStatus(const std::string& text) override { status_->setText(QString::fromStdString(text)); }
    void setRows(const std::vector<std::string>& titles) override {
        list_->clear();
        for (const std::string& t : titles) list_->addTopLevelItem(new QTreeWidgetItem({QString::fromStdString(t), "Pending"}));
        list_->resizeColumnToContents(0);
    }
    void setCell(int row, const std::string& text) override {
        // A row outside the list gives a null item and is ignored.
        if (QTreeWidgetItem* item = list_->topLevelItem(row)) item->setText(1, QString::fromStdString(text));
    }
    void showProgress(bool visible, int percent) override {
        progress_->setVisible(visible);
        progress_->setValue(percent);
    }
    void showAnimation(bool playing) override { animation_->setVisible(playing); }
    void setStartButton(const std::string& caption, bool visible, bool enabled) override {
        start_->setText(QString::fromStdString(caption));
        start_->setVisible(visible);
        start_->setEnabled(enabled);
    }
    void setWizardButtons(bool next, bool back, bool cancel, const std::string& caption) override {
        // An empty caption passes through and leaves the Cancel button's text alone.
        frame_.setButtons(next, back, cancel, QString::fromStdString(caption));
    }
    // Handles the waiting events and returns, while pause stays in its loop for the full time. In
    // both, a Stop click is delivered on top of the running session's stack.
    void pump() override { QCoreApplication::processEvents(); }
    void pause(int ms) override { pauseMs(ms); }
    bool showInformation(const std::string& textFile) override {
        CMERKInfoDlg dialog(textFile, this);
        // A text that could not be loaded counts as Cancel without showing the dialog, and the
        // session then skips that product's update.
        return dialog.loaded() && dialog.exec() == QDialog::Accepted;
    }

  private:
    CMERKAutomatedUpdate& frame_;
    CMERKDownLoadProgress session_;
    QTreeWidget* list_;
    QLabel* status_;
    QProgressBar* progress_;
    MerkAnimation* animation_;
    QPushButton* start_;
};

CMERKAutomatedUpdate::CMERKAutomatedUpdate(FtpServer server, UpdatePlaces places, bool singleProduct) {
    setWindowTitle("Tamblin Software Automated Product Upgrade");
    auto* picture = new QLabel;
    picture->setPixmap(wizardPicture());
    pages_ = new QStackedWidget;
    // The search and download pages get a reference to this wizard before back_, next_ and cancel_
    // exist, so their constructors must not call setButtons.
    search_ = new CMERKSearchDlg(*this);
    found_ = new CMERKFoundProductsDlg;
    download_ = new CMERKDownLoadPage(*this, std::move(server), std::move(places));
    // The order of adding fixes the numbers used by showPage, Next and Back: 0 introduction, 1
    // search, 2 found products, 3 download.
    pages_->addWidget(new CMERKIntroDlg);
    pages_->addWidget(search_);
    pages_->addWidget(found_);
    pages_->addWidget(download_);
    pages_->setMinimumSize(380, 240);

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    back_ = new QPushButton("< &Back");
    next_ = new QPushButton("&Next >");
    cancel_ = new QPushButton("Cancel");
    auto* help = new QPushButton("&Help");
    back_->setObjectName("1002");
    next_->setObjectName("1003");
    next_->setDefault(true);
    help->setObjectName("1005");
    connect(back_, &QPushButton::clicked, this, &CMERKAutomatedUpdate::Back);
    connect(next_, &QPushButton::clicked, this, &CMERKAutomatedUpdate::Next);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { merkPatHelp(); });

    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(pages_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {back_, next_, cancel_, help}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(line);
    layout->addLayout(buttons);

    back_->setEnabled(false);
    // With a single product the wizard opens on the download page, with Back and Next both
    // disabled. Showing that page reads the product list, so the list has to be filled before the
    // wizard is built.
    showPage(singleProduct ? 3 : 0);
    if (singleProduct) next_->setEnabled(false);
}

CMERKAutomatedUpdate::~CMERKAutomatedUpdate() = default;

// Switches the page and refreshes those that depend on the product list; enabling the buttons is
// left to the callers. The download page rebuilds its rows on each visit, so ticks changed on the
// page before it take effect.
void CMERKAutomatedUpdate::showPage(int index) {
    index_ = index;
    pages_->setCurrentIndex(index);
    if (index == 2) found_->OnShow();
    if (index == 3) download_->OnShow();
}

void CMERKAutomatedUpdate::Next() {
    // The last page has no successor, so a queued or repeated call does nothing there.
    if (index_ >= 3) return;
    back_->setEnabled(true);
    showPage(index_ + 1);
    // Arriving at the search page without products starts the search by itself, with Next disabled
    // until Start decides. If the list is already filled, the page waits for its button or for
    // Next.
    if (index_ == 1 && productList().empty()) {
        next_->setEnabled(false);
        // Queued so that this click finishes and the page can appear before the long search
        // begins.
        QTimer::singleShot(0, this, [this] { search_->Start(); });
    }
    if (index_ == 3) next_->setEnabled(false);
}

void CMERKAutomatedUpdate::Back() {
    if (index_ <= 0) return;
    // Next was switched off on reaching the last page, or by the search, and is needed again after
    // a step back.
    next_->setEnabled(true);
    showPage(index_ - 1);
    if (index_ == 0) back_->setEnabled(false);
}

// The arguments come as next, back, cancel, which is not the order on screen. A caption set here
// stays until another one replaces it, so "Close" survives later calls with an empty caption.
void CMERKAutomatedUpdate::setButtons(bool next, bool back, bool cancel, const QString& cancelCaption) {
    next_->setEnabled(next);
    back_->setEnabled(back);
    cancel_->setEnabled(cancel);
    if (!cancelCaption.isEmpty()) cancel_->setText(cancelCaption);
}

void CMERKAutomatedUpdate::postNext() {
    next_->setFocus();
    // Queued rather than called, so that the search page's Start returns before the page changes
    // under it.
    QTimer::singleShot(0, this, &CMERKAutomatedUpdate::Next);
}

// Takes the text into memory and deletes the file, whether or not it could be read; viewing and
// printing both work from text_. The caller must check loaded() before running the dialog, since
// an unreadable or oversized text leaves an empty view.
CMERKInfoDlg::CMERKInfoDlg(const std::string& textFile, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Patch Details");
    std::string host;
    if (fsResolve(textFile, false, host)) {
        // Opened at its end so that tellg gives the size before anything is read. A failed open
        // becomes -1 and fails the range test.
        std::ifstream in(host, std::ios::binary | std::ios::ate);
        const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
        if (size >= 0 && static_cast<uint64_t>(size) <= kMaxInformation) {
            in.seekg(0);
            text_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            loaded_ = true;
        }
    }
    // The stream above has left its scope and is closed by now, so the file is no longer held open
    // when it is deleted.
    fsDelete(textFile);
    // Accepts both separators: "C:\TEMP\A.TXT" gives "A.TXT", which later names the print job.
    const size_t cut = textFile.find_last_of("\\/");
    documentName_ = cut == std::string::npos ? textFile : textFile.substr(cut + 1);

    // Latin-1 maps a byte to exactly one character, so no byte of the text can fail to decode.
    auto* edit = new QPlainTextEdit(QString::fromLatin1(text_.data(), static_cast<int>(text_.size())));
    edit->setObjectName("1023");
    edit->setReadOnly(true);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* print = new QPushButton("&Print");
    auto* proceed = new QPushButton("Con&tinue");
    auto* cancel = new QPushButton("&Cancel");
    // Enter on the default button declines the update; continuing takes a deliberate choice.
    cancel->setDefault(true);
    connect(print, &QPushButton::clicked, this, &CMERKInfoDlg::print);
    connect(proceed, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {print, proceed, cancel}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(7, 7, 7, 7);
    layout->addWidget(edit);
    layout->addLayout(buttons);
    resize(480, 320);
}

void CMERKInfoDlg::print() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    // The whole text is printed, so the choices of a selection or a page range are switched off.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted) return;
    // Named before painter.begin, which opens the print job.
    printer.setDocName(QString::fromStdString(documentName_));
    QPainter painter;
    if (!painter.begin(&printer)) return;
    // Measured after begin, so the line height and the page height below are in the printer's own
    // units and not the screen's.
    const QFontMetrics metrics = painter.fontMetrics();
    const int lineHeight = metrics.height() + metrics.leading();
    const auto pages = infoPrintPages(infoPrintLines(text_), lineHeight, painter.viewport().height());
    for (size_t page = 0; page < pages.size(); ++page) {
        // Called between pages but not before the first, which begin has already opened; otherwise
        // a blank sheet would lead.
        if (page > 0) printer.newPage();
        int y = 0;
        for (const std::string& line : pages[page]) {
            // drawText places the baseline, so the ascent is added to keep the first line's top at
            // the page's upper edge.
            painter.drawText(2, y + metrics.ascent(), QString::fromLatin1(line.data(), static_cast<int>(line.size())));
            y += lineHeight;
        }
    }
    painter.end();
}

CMERKStatusDlg::CMERKStatusDlg(const QString& text) {
    setWindowTitle("MERK Internet Patch Utility");
    auto* status = new QLabel(text);
    status->setObjectName("1001");
    auto* cancel = new QPushButton("Cancel");
    connect(cancel, &QPushButton::clicked, this, &CMERKStatusDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status);
    layout->addWidget(cancel, 0, Qt::AlignRight);
}

// Looks for the help file in the current folder and then in its parent. The step to the parent
// changes the program's current folder and is not undone, so later relative paths start from
// there.
bool merkPatHelp() {
    constexpr char kHelpFile[] = "MERKPat.hlp";
    std::string host;
    if (!fsResolve(kHelpFile, false, host)) {
        fsChdir("..");
        // Not there either: the engine's box names the file.
        if (!fsResolve(kHelpFile, false, host)) host = kHelpFile;
    }
    return helpOpen(host, HelpCommand::contents);
}

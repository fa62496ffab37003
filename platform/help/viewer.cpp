// The help window (see viewer.h). Pages are made as HTML from the help file
// each time one is shown; a link's address is "topic:<context>".
#include "platform/help/viewer.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Help text may hold <, & or quotes; escaping keeps them from being read as markup, so "a<b"
// becomes "a&lt;b".
QString escaped(const std::string& s) { return QString::fromStdString(s).toHtmlEscaped(); }

// link(1, "Contents") gives <a href="topic:1">Contents</a>. The text is put in last, so a "%1"
// inside it is left as it stands.
QString link(int32_t context, const std::string& text) {
    return QStringLiteral("<a href=\"topic:%1\">%2</a>").arg(context).arg(escaped(text));
}

// The built-in page on using help.
constexpr char kUsingHelp[] =
    "<h2>Using help</h2>"
    "<p>Help shows one topic at a time. Words in colour and underlined are links: click one to read "
    "the topic it names.</p>"
    "<p><b>Contents</b> shows the list of the help file's main topics.</p>"
    "<p><b>Index</b> lists the help file's keywords in alphabetical order; click a keyword to read "
    "its topic.</p>"
    "<p><b>Back</b> returns to the page you read before this one, as many times as you have moved "
    "on.</p>"
    "<p>In a program, F1 opens its help at the contents. Shift+F1 turns the pointer into a question "
    "mark: the next command you choose, from a menu or a button, shows its topic instead of being "
    "carried out. Esc leaves that mode.</p>";

} // namespace

HelpWindow::HelpWindow() {
    // An open help window does not keep the program running once its other windows are closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    view_ = new QTextBrowser;
    // Without this the browser would try to load "topic:1" as a document itself; now it just emits
    // anchorClicked.
    view_->setOpenLinks(false);
    auto* contents = new QPushButton("&Contents");
    auto* index = new QPushButton("&Index");
    back_ = new QPushButton("&Back");
    contents->setObjectName("contents");
    index->setObjectName("index");
    back_->setObjectName("back");
    connect(contents, &QPushButton::clicked, this, &HelpWindow::showContents);
    connect(index, &QPushButton::clicked, this, &HelpWindow::showIndex);
    connect(back_, &QPushButton::clicked, this, &HelpWindow::back);
    // For "topic:2004" the scheme is "topic" and the path "2004". An address with another scheme,
    // or a path that is no number, is ignored.
    connect(view_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        bool ok = false;
        const int context = url.path().toInt(&ok);
        if (url.scheme() == "topic" && ok) showTopic(context);
    });
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {contents, index, back_}) buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(view_);
    resize(520, 440);
}

// file must hold at least one topic, because the first one serves as the contents; helpParse
// refuses a file without one. The history is emptied before display so that Back comes up disabled
// and no page of the former file can be reached.
void HelpWindow::setFile(HelpFile file) {
    file_ = std::move(file);
    setWindowTitle(QString::fromStdString(file_.title) + " Help");
    history_.clear();
    page_ = {};
    display({Page::topic, file_.topics.front().context, 0}, false);
}

void HelpWindow::showContents() { showTopic(file_.topics.front().context); }

void HelpWindow::showTopic(int32_t context) {
    // An unknown context shows the first topic and carries the number asked for in missing: with
    // topics 1 and 2004, asking for 777 gives {topic, 1, 777}.
    if (file_.find(context)) display({Page::topic, context, 0}, true);
    else display({Page::topic, file_.topics.front().context, context}, true);
}

void HelpWindow::showIndex() { display({Page::index, 0, 0}, true); }

void HelpWindow::showUsingHelp() { display({Page::usingHelp, 0, 0}, true); }

bool HelpWindow::back() {
    if (history_.empty()) return false;
    // Copied, since pop_back destroys the element. The pop comes before display, which sets the
    // Back button by what is left in the history.
    const Page page = history_.back();
    history_.pop_back();
    display(page, false);
    return true;
}

// With remember, showing the current page again does nothing, so a second click on Index adds no
// step to Back. The old page_ must be pushed before it is overwritten, and page_ set before
// pageHtml, which reads it. Pages that differ just in missing count as different.
void HelpWindow::display(Page page, bool remember) {
    if (remember && page == page_) return;
    if (remember) history_.push_back(page_);
    page_ = page;
    view_->setHtml(pageHtml());
    back_->setEnabled(!history_.empty());
}

QString HelpWindow::pageHtml() const {
    QString html;
    if (page_.kind == Page::usingHelp) return kUsingHelp;
    if (page_.kind == Page::index) {
        // Sorts pointers, leaving file_.index in the file's order. The sort is stable, so words
        // equal but for case keep that order among themselves.
        std::vector<const HelpKeyword*> words;
        for (const HelpKeyword& k : file_.index) words.push_back(&k);
        std::stable_sort(words.begin(), words.end(), [](const HelpKeyword* a, const HelpKeyword* b) {
            return QString::fromStdString(a->word).compare(QString::fromStdString(b->word), Qt::CaseInsensitive) < 0;
        });
        html = "<h2>Index</h2>";
        if (words.empty()) html += "<p>This help file has no index.</p>";
        for (const HelpKeyword* k : words) html += "<p>" + link(k->context, k->word) + "</p>";
        return html;
    }
    if (page_.missing)
        html += QStringLiteral("<p><i>Help topic %1 is not in this help file.</i></p>").arg(page_.missing);
    // find cannot give null here: showTopic checks the context or falls back to the first topic,
    // and setFile drops pages that belonged to another file.
    const HelpTopic& topic = *file_.find(page_.context);
    html += "<h2>" + escaped(topic.title) + "</h2>";
    for (const HelpParagraph& paragraph : topic.paragraphs) {
        html += "<p>";
        for (const HelpSpan& span : paragraph) html += span.link ? link(span.link, span.text) : escaped(span.text);
        html += "</p>";
    }
    return html;
}

QString HelpWindow::text() const { return view_->toPlainText(); }

// Built afresh from page_ rather than taken from the view, which would return its own rewritten
// markup.
QString HelpWindow::html() const { return pageHtml(); }

// HelpWindow - the help engine's window: one help file's topics in a text
// view with clickable links, and the buttons Contents, Index and Back. Each
// page shown (a topic, the index, the built-in page on using help) goes on
// the window's history, which Back walks down; loading a file clears it.
// Main thread; help.cpp owns the one window of a program.
#pragma once

#include "platform/help/helpfile.h"

#include <QWidget>

#include <vector>

class QPushButton;
class QTextBrowser;

class HelpWindow : public QWidget {
    Q_OBJECT
  public:
    // What the window shows: a topic (context; missing is the context asked
    // for when the file does not hold it and the contents stand in), the
    // index or the page on using help.
    struct Page {
        enum Kind { topic, index, usingHelp } kind = topic;
        int32_t context = 0;
        int32_t missing = 0;
        bool operator==(const Page&) const = default;
    };

    HelpWindow();
    // Shows file's contents under the title "<file's title> Help".
    void setFile(HelpFile file);
    const HelpFile& file() const { return file_; }

    void showContents();
    // The topic, or the contents with a line saying the file does not hold it.
    void showTopic(int32_t context);
    void showIndex();
    void showUsingHelp();
    // Goes back to the page shown before; false when there is none.
    bool back();

    const Page& page() const { return page_; }
    // The page's text as the user reads it, and as HTML with its links
    // ("topic:<context>").
    QString text() const;
    QString html() const;

  private:
    void display(Page page, bool remember);
    QString pageHtml() const;

    HelpFile file_;
    Page page_;
    std::vector<Page> history_;
    QTextBrowser* view_;
    QPushButton* back_;
};

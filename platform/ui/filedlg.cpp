// File dialogs; see filedlg.h.
#include "platform/ui/filedlg.h"

#include "platform/ui/app.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace {

FileDialogBackEnd backEnd;

} // namespace

QString uiQtNameFilter(const std::pair<QString, QString>& filter) {
    // Qt reads the patterns from the parentheses, so the description's own
    // list (which may use commas) gives way to the real patterns.
    QString description = filter.first;
    // Anchored at the end, so only a closing parenthesised part goes: "Controls
    // (*.cf1,ctrlswin.cfg)" becomes "Controls", and "All Files" stays as it is.
    description.remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)\\s*$")));
    // Empty parts are skipped, so a stray ';' adds no blank pattern.
    QStringList patterns = filter.second.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

std::optional<QString> uiFileDialog(QWidget* owner, const FileDialogRequest& request) {
    // Answered before uiQtApp is called, so a scripted run needs no Qt dialog; the owner is not
    // passed on.
    if (backEnd) return backEnd(request);
    uiQtApp();
    QFileDialog dlg(owner, request.title, request.directory);
    // Keeps the dialog a Qt widget, which the tests find as the active modal widget.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a new file, while opening accepts only one that exists.
    dlg.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList filters;
    for (const auto& f : request.filters) filters << uiQtNameFilter(f);
    if (!filters.isEmpty()) dlg.setNameFilters(filters);
    if (!request.defaultExtension.isEmpty()) dlg.setDefaultSuffix(request.defaultExtension);
    if (!request.fileName.isEmpty()) dlg.selectFile(request.fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().front();
}

void uiSetFileDialogBackEnd(FileDialogBackEnd b) {
    backEnd = std::move(b);
}

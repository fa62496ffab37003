// File open and save dialogs. Programs ask through uiFileDialog; the Qt
// dialog answers unless a back end is set (tests, scripted runs), which is
// given the same request. Paths are host paths; mapping them to the game's
// drive letters is the caller's. Main thread only.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

struct FileDialogRequest {
    bool save = false;
    QString title;
    // {description, patterns}: {"Saved Games (*.rac)", "*.rac"}; several
    // patterns are separated by ';' ("*.cf1;ctrlswin.cfg").
    std::vector<std::pair<QString, QString>> filters;
    QString directory;
    QString fileName;
    // Added to a name typed without an extension ("rac").
    QString defaultExtension;
};

// The chosen path, or nothing when the user cancelled.
std::optional<QString> uiFileDialog(QWidget* owner, const FileDialogRequest& request);

using FileDialogBackEnd = std::function<std::optional<QString>(const FileDialogRequest&)>;
// An empty function puts the Qt dialog back.
void uiSetFileDialogBackEnd(FileDialogBackEnd backEnd);

// A filter as the Qt dialog lists it: "Controls (*.cf1 ctrlswin.cfg)".
QString uiQtNameFilter(const std::pair<QString, QString>& filter);

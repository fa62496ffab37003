// COMMDLG - the Communication Options dialog: the connection's port, speed
// and line settings, its method (Direct Connect or Modem) and the number to
// dial, and the modem models of "modems.cfg" (Add, Edit and Delete), for
// the default connection ("lastdial.md1") or a named connection
// entry ("<name>.mdl"). The Connection combo lists "Default", the entries,
// then "New" and "Delete", which open those dialogs. OK reads the controls
// into the current ConnectionSettings and saves them whole to the file of
// the connection chosen; Cancel saves nothing. With Direct Connect the
// modem controls (the number, the modem list and its buttons) are hidden.
//
// State: the controls; the settings live in ConnectionSettings. Main
// thread only; modal.
#pragma once

#include "platform/ui/dialog.h"

#include <array>
#include <cstdint>

class TComboBox;
class TEdit;
class TListBox;
struct ConnectionSettings;

// Derives the port base, the IRQ and the baud from the settings' port, IRQ
// and speed indexes, as loading an entry does.
void commApplyLineIndexes(ConnectionSettings& s);

class pCommOptions : public TDialog {
    Q_OBJECT
  public:
    explicit pCommOptions(TWindow* parent);

    void SetupWindow() override;
    void CmOk() override;

  private:
    void ConnectionChanged();
    void MethodChanged();
    void FillConnections(const QString& select);
    void ShowSettings();
    void ReadSettings();
    void ShowModemControls();
    void FillModems();
    QString SelectedModem() const;
    void ModemChanged();
    void AddModem();
    void EditModem();
    void DeleteModem();

    TComboBox* connection_ = nullptr;
    TComboBox* via_ = nullptr;
    std::array<TComboBox*, 7> line_{}; // port, speed, data bits, stop bits, parity, handshake, method
    TEdit* number_ = nullptr;
    TListBox* modems_ = nullptr;
};

#pragma once
// The second base-data editor: the office records of one kind at a time, chosen by the current
// function code (principals, safety inspections, renovation deposits, client changes,
// announcements, work requests, weekly reports and their view, leader tasks, contact sheets,
// service companies).
#include "common/houses/baseinfo_editor_ui.h"

class QPlainTextEdit;
class Tclass_ctr_form;

class TfrmBaseinfo1 : public BaseinfoEditor {
 public:
  explicit TfrmBaseinfo1(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmBaseinfo1() override;

  // The leader's comment on the weekly-report view: editable while browsing, written into the
  // report when it loses the focus.
  QPlainTextEdit* LeaderComment() const { return comment_; }
  void PostLeaderComment();

 protected:
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void loadComment();

  QPlainTextEdit* comment_ = nullptr;
};

// Registers the editor with the dispatcher for every code it serves.
void RegisterBaseinfo1Form(Tclass_ctr_form& dispatcher, DataModule& dm);

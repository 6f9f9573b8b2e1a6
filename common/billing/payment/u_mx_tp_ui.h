#pragma once
// Pictures of paper documents taken while a document is reviewed: "单据图片" takes one with the
// webcam and saves it under image_dj; the viewer shows a stored one.
#include <QDateTime>
#include <QDialog>
#include <QString>

#include "common/clients/upz_ui.h"

class DataModule;
class QLabel;
class Tclass_ctr_form;

// The path of a document's picture taken at this time, relative to the installation folder:
// image_dj/<document number>_<yyyyMMddhhssmm>.jpg (seconds before minutes, as the stored
// pictures are named).
QString DocumentPicturePath(const QString& docNo, const QDateTime& at);

class Tfrm_mx_tp : public TfrmPz {
 public:
  explicit Tfrm_mx_tp(DataModule& dm, QWidget* parent = nullptr);
  // The document number; the ledger may also hand it over as the property "DocNo".
  QString DocNo;

 protected:
  QString PhotoFile(const QDateTime& at) const override;
  QString PhotoPathOf(const QString& file) const override;

 private:
  QString docNo() const;
};

class Tfrm_dj_tp : public QDialog {
 public:
  explicit Tfrm_dj_tp(QWidget* parent = nullptr);
  // The stored path (dj_dir); the ledger may also hand it over as the property "PicturePath".
  QString PicturePath;
  // Loads the picture of the path; false when there is none to show.
  bool FormShow();
  QLabel* picture;

 protected:
  void showEvent(QShowEvent* event) override;
};

void RegisterDocumentPictureForms(Tclass_ctr_form& dispatcher, DataModule& dm);

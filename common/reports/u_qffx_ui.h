#pragma once
// Client quality: the ten clients who paid their rent latest and the ten who paid furthest ahead,
// as two bar charts of days.
#include <QDialog>
#include <QStringList>

class DataModule;
class QBarCategoryAxis;
class QBarSet;
class QLabel;
class QProgressBar;
class QValueAxis;

class Tfrm_qffx : public QDialog {
  Q_OBJECT
 public:
  explicit Tfrm_qffx(DataModule& dm, QWidget* parent = nullptr);
  void Analyse();  // "查询分析"

  // One bar per client, in chart order, with the client names as categories.
  QBarSet* worst() const { return worst_.bars; }
  QBarSet* best() const { return best_.bars; }
  QStringList worstClients() const;
  QStringList bestClients() const;

  struct Chart {
    QBarSet* bars = nullptr;
    QBarCategoryAxis* clients = nullptr;
    QValueAxis* days = nullptr;
  };

 private:
  DataModule& dm_;
  QProgressBar* progress_ = nullptr;
  QLabel* month_ = nullptr;
  Chart worst_, best_;
};

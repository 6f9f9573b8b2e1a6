// An extra fee's voucher prints the fee as stored: every column the voucher shows of the fee (its
// house, office, tenant, date, note, clerk, items, amounts and the settling clerk and date) holds
// the stored row's value; its pages caption each meter's fee by the meter's name, and lodgehome's,
// which keeps one deposit, caption it once.
#include <algorithm>

#include "common/billing/fees/extra_fee.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

void World::checkVoucherColumns(const db::Query& voucher, qlonglong id) {
  db::Query stored(&conn());
  stored.open(QStringLiteral("select * from bfy where id=%1").arg(id));
  if (stored.isEmpty() || voucher.isEmpty()) return;
  QStringList columns{QStringLiteral("id"),      QStringLiteral("code"),     QStringLiteral("glc"),
                      QStringLiteral("khname"),  QStringLiteral("expand9"),  QStringLiteral("expand20"),
                      QStringLiteral("sfr"),     QStringLiteral("dxze"),     QStringLiteral("sflx_type"),
                      QStringLiteral("up_yskye"), QStringLiteral("hj"),      QStringLiteral("yskye"),
                      QStringLiteral("js_man"),  QStringLiteral("js_date")};
  columns += extrafee::ItemColumns(dm_->appState().Product);
  QStringList expected, printed;
  for (const QString& column : columns) {
    if (stored.fieldIndex(column) < 0) continue;
    const QString value = stored.value(column).toString();
    const QString shown = voucher.fieldIndex(column) < 0 ? QStringLiteral("(no column)") : voucher.value(column).toString();
    if (shown == value) continue;
    expected << column + QLatin1Char('=') + value;
    printed << column + QLatin1Char('=') + shown;
  }
  if (!expected.isEmpty())
    listViolation(QStringLiteral("the voucher prints each column of the fee as stored"), QStringLiteral("bfy %1").arg(id),
                  expected.join(QLatin1Char(' ')), printed.join(QLatin1Char(' ')));
}

void World::checkVoucherCaptions(const QStringList& pages, qlonglong id) {
  const bool home = program_ == Program::Home;
  for (const QString& page : pages) {
    const QStringList texts = page.split(QLatin1Char('\n'));
    // Each meter's caption a text of its own (meters left unnamed share one caption).
    QStringList unused = texts, missing;
    for (const QString& name : dm_->appSettings().MeterNames)
      if (!unused.removeOne(name + QStringLiteral("费用："))) missing << name + QStringLiteral("费用：");
    // Every caption of a deposit ends so: lodgehome's page has one.
    const auto deposits = std::count_if(texts.begin(), texts.end(),
                                        [](const QString& t) { return t.endsWith(QStringLiteral("押金：")); });
    if (!missing.isEmpty() || (home && deposits != 1))
      listViolation(QStringLiteral("the voucher captions each meter's fee by its name, lodgehome's one deposit once"),
                    QStringLiteral("bfy %1").arg(id), home ? QStringLiteral("all meters, 1 deposit") : QStringLiteral("all meters"),
                    QStringLiteral("missing '%1'").arg(missing.join(QLatin1Char(' '))) +
                        (home ? QStringLiteral(", %1 deposits").arg(deposits) : QString()));
  }
}

}  // namespace sim

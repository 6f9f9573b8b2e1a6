// The money windows' lists and prints: the rows each list shows and the amounts each print
// carries, against the documents as the model reads them. The payment window found by its
// searches, its sums by tenant and its receipts; the batch window's filters, ticks, charge and
// print; the registers of extra fees, parking fees and check-ins with their vouchers.
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include "common/billing/bills/ctr_cb.h"
#include "common/billing/checkin/checkin.h"
#include "common/billing/fees/batch_charge.h"
#include "common/billing/fees/batch_print.h"
#include "common/billing/fees/extra_fee.h"
#include "common/billing/payment/payment.h"
#include "common/engine/dm_api.h"
#include "common/engine/rent_periods.h"
#include "lodgehome/windows/parking_fee.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/report/default_templates.h"
#include "platform/report/printing.h"
#include "platform/report/query_source.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

namespace {

// Decodes a literal as UTF-8, so the Chinese texts compared below match what the database and the
// prints hold.
QString u(const char* s) { return QString::fromUtf8(s); }

// Text columns of a table's rows by id, as the documents hold them.
std::map<qlonglong, QStringList> textsOf(db::Connection& c, const QString& table, const QStringList& columns) {
  // The map is keyed by id and each row keeps its texts in the order of the columns asked for.
  // Callers read them by position, so a change in a caller's column list must be carried through
  // to its indexes.
  std::map<qlonglong, QStringList> out;
  db::Query q(&c);
  // The table name is pasted into the statement as it stands, which lets a caller add a condition
  // to it, as batchWindow does with "baseinfo where flag=2". Columns must be plain names, since
  // the loop looks the values up by the same text.
  q.open(QStringLiteral("select id,") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ") + table);
  for (q.first(); !q.eof(); q.next()) {
    QStringList row;
    for (const QString& column : columns) row << q.asString(column).trimmed();
    out[q.asInt("id")] = row;
  }
  return out;
}

// A search box's text matches anywhere, regardless of case, as the lists' LIKE does.
bool holds(const QString& text, const QString& part) { return text.contains(part, Qt::CaseInsensitive); }
// Compares whole texts regardless of case, where holds() accepts a part. It serves the door card,
// the tenant's name and lodgedesk's document numbers.
bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// What the landlord types into a search box to find a text: all of it, its head, its tail, nothing.
QString partOf(const QString& text, int choice) {
  // Callers feed one command number to several boxes by dividing it. With 6, the first box gets 6
  // % 4 = 2, the last two characters, and the second gets 6 / 4 = 1, the first character.
  switch (choice % 4) {
    case 0: return text;
    case 1: return text.left(1);
    case 2: return text.right(2);
    // An empty part is found in every text by holds(), so an empty box filters nothing.
    default: return QString();
  }
}

// Each fen digit of an amount in capitals, a sign first: the special print's boxes.
QString capitalDigits(Money m) {
  static const QString digits = u("零壹贰叁肆伍陆柒捌玖");
  QString out = m.fen() < 0 ? u("负") : QString();
  // The amount is spelled from its fen without leading zeros: -1.20 is -120 fen and gives 负壹贰零,
  // and zero gives a single 零. The sign is handled apart because digitValue() of a minus would be
  // no valid index.
  for (const QChar d : QString::number(std::llabs(m.fen()))) out += digits[d.digitValue()];
  return out;
}

// A set hands out its ids in ascending order, so the expected and the shown list of a violation
// can be compared by eye.
QString idText(const std::set<qlonglong>& ids) {
  QStringList parts;
  for (qlonglong id : ids) parts << QString::number(id);
  return parts.join(QLatin1Char(','));
}

}  // namespace

void World::listViolation(const QString& invariant, const QString& where, const QString& expected,
                          const QString& actual) {
  // A violation is only recorded here. The check that found it goes on, so one command can report
  // several.
  otherViolations_.push_back({invariant, where, expected, actual});
}

// Runs the list's own SQL and compares the set of ids it shows with the expected set. Order is not
// looked at here; callers that care use a separate order check. The optional row callback gets
// each row shown, also one that was not expected, because the sets are compared only after the
// loop.
void World::checkList(const QString& list, const QString& sql, const std::set<qlonglong>& expected,
                      const std::function<void(const db::Query&)>& row) {
  db::Query q(&conn());
  q.open(sql);
  std::set<qlonglong> shown;
  for (q.first(); !q.eof(); q.next()) {
    const qlonglong id = q.asInt("id");
    // A set would hide a row shown twice, for example by a join that doubles it, so the repeat is
    // caught at the moment of insertion.
    if (!shown.insert(id).second) listViolation(list + QStringLiteral(": each document once"), QString::number(id), u("1"), u("2+"));
    if (row) row(q);
  }
  if (shown != expected)
    listViolation(list + QStringLiteral(": the documents its search finds"), sql, idText(expected), idText(shown));
}

// Turns a print job into the text of its pages. The template is put in place if needed, the job is
// laid out from the given rows, and each prepared page is read back as text. An empty result means
// that the template could not be written or the layout failed.
QStringList World::renderPages(const report::PrintJob& job, const report::RowSource& rows) {
  // The installation's template as the program installs it, written beside the data file.
  const QString file = QFileInfo(job.templateName).fileName();
  const QString variant = program_ == Program::Home ? QStringLiteral("home") : QString();
  const QString path = dir_.filePath(QStringLiteral("report/") + file);
  // The template is written once for each file name and reused by later prints in the same
  // directory.
  if (!QFileInfo::exists(path)) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The file object ends with this block, which closes the file and flushes it before prepareJob
    // reads the template.
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return {};
    out.write(report::defaultTemplate(file, variant));
  }
  // The caller's job stays as it was; only this copy points at the template in the simulator's
  // directory.
  report::PrintJob own = job;
  own.templateName = path;
  report::SimplePrintEnvironment env;
  QString error;
  const std::optional<report::PreparedReport> prepared = report::prepareJob(own, rows, env, &error);
  if (!prepared) {
    listViolation(QStringLiteral("a print lays out without a printer"), file, QStringLiteral("its pages"), error);
    return {};
  }
  QStringList pages;
  for (int p = 0; p < prepared->pageCount(); ++p) pages << prepared->pageText(p);
  return pages;
}

// The codes must come in the order of the printed rows, as page p is compared with code p.
void World::checkPages(const QString& print, const QStringList& pages, const QStringList& codes) {
  // The counts are compared first because the loop below indexes both lists with one number. A
  // print that renderPages could not lay out arrives here with no pages and is reported as a wrong
  // count too.
  if (pages.size() != codes.size()) {
    listViolation(print + QStringLiteral(": one page for each document"), codes.join(QLatin1Char(',')),
                  QString::number(codes.size()), QString::number(pages.size()));
    return;
  }
  const QString footer = bill::kHomeFooter;
  for (int p = 0; p < pages.size(); ++p) {
    if (!pages[p].contains(codes[p]))
      listViolation(print + QStringLiteral(": each page shows its document's house"), codes[p], codes[p], pages[p].left(200));
    // The test works both ways: a footer missing in lodgehome and a footer present in lodgedesk
    // are both violations.
    if (pages[p].contains(footer) != (program_ == Program::Home))
      listViolation(print + QStringLiteral(": lodgehome's product line at the foot, lodgedesk's none"), codes[p],
                    program_ == Program::Home ? footer : QString(), pages[p].contains(footer) ? footer : QString());
  }
}

// ---- The payment window ----

Outcome World::payFromList(const Command& c) {
  // The command's numbers steer the run: c.a picks the bill, c.b the way it is searched, c.c the
  // typed parts and later the fees of the special print, c.d the amount received. The lists are
  // checked first, then the bill is paid from the row found, then the receipt and the paid bills
  // are checked.
  db::Connection& cn = conn();
  const bool home = program_ == Program::Home;
  // By position: 0 is the house, 1 the inner code or card, 2 the tenant, 3 the month, 4 the number
  // dj_h. The snapshot dates from before the payment.
  const auto texts = textsOf(cn, QStringLiteral("cb"), {"fw_code", "fwcode", "lxr", "thismonth", "dj_h"});
  QList<qlonglong> open;
  for (const auto& [id, b] : last_.bills)
    if (b.open && b.current && texts.count(id)) open << id;
  // Builds a row check that reports under the given list's name. The name is captured by value
  // because the returned function outlives this call. A row whose bill the model does not know is
  // passed over, since checkList already reports it as unexpected.
  auto amounts = [this](const QString& list) {
    return [this, list](const db::Query& q) {
      const auto b = last_.bills.find(q.asInt("id"));
      if (b == last_.bills.end()) return;
      if (q.asMoney("ysje") != b->second.due || q.asMoney("zj") != b->second.total)
        listViolation(list + QStringLiteral(": each bill with its total and amount due"), QStringLiteral("cb %1").arg(b->first),
                      b->second.total.toText() + QLatin1Char('/') + b->second.due.toText(),
                      q.asMoney("zj").toText() + QLatin1Char('/') + q.asMoney("ysje").toText());
    };
  };

  // The page of sums by month and tenant: every open bill of the pair, its charges, shares, late
  // fee and the balance it brings in.
  {
    // The key is month and tenant; the three sums are amount due, charges and balance brought in.
    std::map<std::pair<QString, QString>, std::array<Money, 3>> want;
    for (qlonglong id : open) {
      const Bill& b = last_.bills.at(id);
      // A pair's entry starts at zero when first touched. Two bills of one tenant and month with
      // 100 and 50 due end as one entry with 150. The tenant is lower-cased here and in the
      // query's result, so spellings that differ only in case count as one tenant.
      auto& sums = want[{texts.at(id)[3], texts.at(id)[2].toLower()}];
      sums[0] += b.due;
      sums[1] += b.items;
      sums[2] += b.broughtIn;
    }
    std::map<std::pair<QString, QString>, std::array<Money, 3>> got;
    db::Query q(&cn);
    q.open(bill::OpenBillSumsByClientSql());
    for (q.first(); !q.eof(); q.next()) {
      Money items;
      for (const char* f : {"fwzj", "dsf", "swf", "field1", "field2", "field3", "field4", "field5", "field6", "rsfy",
                            "lsfy", "ydfy", "mqfy", "ft_sf", "ft_df", "znj"})
        items += q.asMoney(QLatin1String(f));
      // The row is assigned, not added. Should the query split a pair over two rows, only the last
      // would stay and its sums would no longer agree with the wanted ones.
      got[{q.asString("thismonth").trimmed(), q.asString("lxr").trimmed().toLower()}] = {q.asMoney("ysje"), items,
                                                                                        q.asMoney("up_yskye")};
    }
    auto text = [](const std::map<std::pair<QString, QString>, std::array<Money, 3>>& m) {
      QStringList rows;
      for (const auto& [k, s] : m)
        rows << QStringLiteral("%1 %2: %3 %4 %5").arg(k.first, k.second, s[0].toText(), s[1].toText(), s[2].toText());
      return rows.join(u("; "));
    };
    // Comparing whole maps also catches a pair that the query leaves out or invents, besides wrong
    // sums.
    if (want != got)
      listViolation(QStringLiteral("the open bills' sums by month and tenant: due, charges and balance brought in"),
                    QStringLiteral("payment window"), text(want), text(got));
  }

  // Every other time on a bill of a house with rent steps, when there is one.
  QList<qlonglong> stepped;
  for (qlonglong o : open)
    if (const auto h = last_.houses.find(last_.bills.at(o).house); h != last_.houses.end() && !h->second.steps.empty())
      stepped << o;
  // Bit 15 of c.a decides whether the pick is made among the stepped bills; without such a bill it
  // falls back to all open ones. An id of 0 means there was nothing to choose from.
  const qlonglong id = choose((c.a >> 15) & 1 && !stepped.isEmpty() ? stepped : open, QStringLiteral("cb"), c.a);
  if (!id) return nothing(QStringLiteral("no open bill in the payment window"));
  const QStringList t = texts.at(id);
  // Taken as a copy before the payment, so that the receipt can still be checked against the house
  // of the bill.
  const Bill before = last_.bills.at(id);

  // The window finds the bill by its house and inner code, by a door card, or lists them all.
  QString sql, how;
  // The expected ids are worked out from the documents' texts with the same meaning the search
  // should have. The chosen bill is in the set in all three cases, because what is typed is taken
  // from its own texts.
  std::set<qlonglong> expected;
  switch (c.b % 3) {
    case 0: {
      // Dividing by 4 gives the inner code's box its own choice, independent of the house's.
      const QString house = partOf(t[0], c.c), inner = partOf(t[1], c.c / 4);
      sql = bill::OpenBillsSql(house, inner);
      how = QStringLiteral("house '%1' inner '%2'").arg(house, inner);
      for (qlonglong o : open)
        if (holds(texts.at(o)[0], house) && holds(texts.at(o)[1], inner)) expected.insert(o);
      break;
    }
    case 1:
      sql = bill::OpenBillsOfCardSql(t[1]);
      how = QStringLiteral("card '%1'").arg(t[1]);
      // A card must match as a whole, unlike the two boxes of the first search, which accept a
      // part.
      for (qlonglong o : open)
        if (same(texts.at(o)[1], t[1])) expected.insert(o);
      break;
    default:
      sql = bill::AllOpenBillsSql();
      how = QStringLiteral("all");
      expected = std::set<qlonglong>(open.begin(), open.end());
  }
  checkList(QStringLiteral("the payment window's open bills"), sql, expected, amounts(u("the payment window")));
  // Found by house or listed whole, the bills run in their houses' display order (none set first).
  if (c.b % 3 != 1) checkOpenBillsOrder(sql, how);

  // The tenant's notice of the month: that tenant's open bills of the month, each unpaid as printed.
  {
    db::Query q(&cn);
    q.open(bill::ClientBillPrintSql(t[3], t[2], dm_->appState().OperatorName, Clock::now()));
    std::set<qlonglong> tenants;
    // The month must be equal exactly while the tenant matches regardless of case. Several houses
    // of one tenant may therefore appear in one notice.
    for (qlonglong o : open)
      if (texts.at(o)[3] == t[3] && same(texts.at(o)[2], t[2])) tenants.insert(o);
    // checkList opens the statement again in a query of its own, so q keeps its rows for the print
    // checks that follow.
    checkList(QStringLiteral("the tenant's notice of the month"), q.sql(), tenants, amounts(u("the tenant's notice")));
    checkNoticeRows(q);
    // The print rows are built over q and share its row numbers. That is why the loop moves q to r
    // before it compares the two.
    const std::unique_ptr<report::RowSource> rows = bill::BillPrintRows(q, dm_->appState().Product);
    const int received = rows->fieldIndex(QStringLiteral("ssje")), balance = rows->fieldIndex(QStringLiteral("yskye"));
    for (int r = 0; r < rows->rowCount(); ++r) {
      q.moveTo(r);
      if (const auto b = last_.bills.find(q.asInt("id")); b != last_.bills.end()) checkPrintedHeader(q, b->second.house);
      const Money due = q.asMoney("ysje");
      // For an open bill the received field must be null, not merely zero, and the balance field
      // must carry the whole amount due.
      if (!rows->value(r, received).isNull() || Money::fromYuan(rows->value(r, balance).toDouble()) != due)
        listViolation(QStringLiteral("an open bill prints nothing received and its whole amount due as owed"),
                      QStringLiteral("cb %1").arg(q.asInt("id")), QStringLiteral("/") + due.toText(),
                      rows->value(r, received).toString() + QLatin1Char('/') + rows->value(r, balance).toString());
    }
  }

  // The rent step line of the window: the bill's rent periods at the house's rent or a step's.
  db::Query bills(&cn);
  // Opened with the same statement as the list, as the window pays from the row the search found.
  bills.open(sql);
  // When the search misses the bill, checkList above has already recorded it as absent, so the
  // command simply ends here without a payment.
  if (!bills.locate(QStringLiteral("id"), id)) return nothing(QStringLiteral("bill %1 not found by ").arg(id) + how);
  if (const auto h = last_.houses.find(before.house); h != last_.houses.end()) {
    // A part's rent must be the house's own rent or that of one of its steps, whose pairs hold the
    // date first and the rent second.
    for (const rent::RentPart& p : bill::RentPartsOfBill(bills)) {
      bool known = p.rent == h->second.rent;
      for (const auto& step : h->second.steps) known = known || p.rent == step.second;
      if (!known)
        listViolation(QStringLiteral("the payment window's rent step line: each part at the house's rent or a step's"),
                      QStringLiteral("cb %1").arg(id), h->second.rent.toText(), p.rent.toText());
    }
    checkRentPartDates(bill::RentPartsOfBill(bills), h->second, id);
    checkRentStepLine(bills, bill::RentPartsOfBill(bills));
    // With rent steps, the parts cover every month of a period of whole months.
    const QDate from = bills.asDate("cb_update"), to = bills.asDate("zjyxq");
    // Counts the whole months from the start: one ends on the day before the same day of the next
    // month. From 15 January to 14 March the ends are 14 February and 14 March, so months is 2.
    // Each end is reckoned from the first day, not from the previous end, so a start on the 31st
    // does not drift. The limit of 240 bounds the loop.
    int months = 0;
    while (from.isValid() && to.isValid() && months < 240 && from.addMonths(months + 1).addDays(-1) <= to) ++months;
    // The months are compared only if the last whole month ends exactly on the bill's last day,
    // the house has steps, the rent is positive and the bill is not on daily payment. With an end
    // on 20 March in the example above, 14 March is not the end and the check is skipped.
    if (months > 0 && from.addMonths(months).addDays(-1) == to && !h->second.steps.empty() &&
        bills.asMoney("fwzj") > Money() && bills.asString("jzlx") != rent::DailyPaymentType()) {
      // (A period wholly before every step in force has no parts.)
      const QList<rent::RentPart> parts = bill::RentPartsOfBill(bills);
      int counted = 0;
      for (const rent::RentPart& p : parts) counted += p.months;
      if (!parts.isEmpty() && counted != months)
        listViolation(QStringLiteral("the payment window's rent step line: the parts cover the bill's months"),
                      QStringLiteral("cb %1").arg(id), QString::number(months), QString::number(counted));
    }
    if (bill::RentStepSummary(bills).isEmpty())
      listViolation(QStringLiteral("the payment window's rent step line shows the bill's"), QStringLiteral("cb %1").arg(id),
                    QStringLiteral("a line"), QString());
    // At most one step within the period: two rents at most, shown as the bill's split record.
    int within = 0;
    // A step on the first day does not split the period, since the new rent then holds from the
    // start; one on the last day does. For 1 March to 31 May, a step on 1 March counts 0 and one
    // on 1 April counts 1.
    for (const auto& step : h->second.steps) within += step.first > from && step.first <= to;
    // Only the head of the line is compared with the bill's dz_month1 and dz_day1; what follows it
    // is left open. With two or more steps inside the period the two stored numbers cannot
    // describe the split, so this check does not apply.
    if (within <= 1 && !bill::RentStepSummary(bills).startsWith(QStringLiteral("递增前月/天：%1/%2").arg(
                           bills.asString("dz_month1"), bills.asString("dz_day1"))))
      listViolation(QStringLiteral("the payment window's rent step line shows two rents at most as the bill's split record"),
                    QStringLiteral("cb %1, %2 steps within").arg(id).arg(within),
                    QStringLiteral("递增前月/天：%1/%2").arg(bills.asString("dz_month1"), bills.asString("dz_day1")),
                    bill::RentStepSummary(bills));
  }

  // The amount due is read before payRow, and this value is what the receipt and the paid lists
  // are held against later.
  const Money due = bills.asMoney("ysje");
  const Money paid = received(due, c.d);
  // The payment goes through the query row located above, so bills must still stand on the chosen
  // bill here.
  const bill::PaymentResult r = payRow(bills, due, paid);
  // A refusal ends the command with the program's own message; nothing after this point applies to
  // an unpaid bill.
  if (!r.paid) return refused(r.message);
  const QString where = QStringLiteral("cb %1").arg(id);

  // The receipt: the bill as paid, with the house's current stay.
  {
    db::Query print(&cn);
    print.open(bill::PaidBillPrintSql(r.billId, dm_->appState().OperatorName, Clock::now(), home));
    std::set<qlonglong> one;
    // The receipt takes the stay from the house. A house without a current stay is expected to
    // give no row, so the set stays empty.
    if (last_.currentStay(before.house)) one.insert(id);
    checkList(QStringLiteral("the receipt of a payment"), print.sql(), one, [&](const db::Query& q) {
      // With 500 due and 300 received the balance must print 200; with 600 received it must print
      // -100.
      if (q.asMoney("ssje") != paid || q.asMoney("ysje") != due || q.asMoney("yskye") != due - paid)
        listViolation(QStringLiteral("the receipt prints the amount due, received and the balance left"), where,
                      QStringLiteral("%1/%2/%3").arg(due.toText(), paid.toText(), (due - paid).toText()),
                      QStringLiteral("%1/%2/%3").arg(q.asMoney("ysje").toText(), q.asMoney("ssje").toText(),
                                                     q.asMoney("yskye").toText()));
      // Its rent period from the bill's start to its paid-up-to date, blank only for a negative rent.
      const QString end = home ? QStringLiteral("cb_thisdate") : QStringLiteral("zjyxq");
      // A rent of zero still prints its period. Only a negative rent or a missing start or end
      // date leaves it blank.
      const bool period = q.asMoney("fwzj") >= Money() && !q.isNull(QStringLiteral("cb_update")) && !q.isNull(end);
      // 至 stands between the two dates, so finding it tells that a period was printed at all.
      if (q.asString("myrq").contains(QStringLiteral("至")) != period)
        listViolation(QStringLiteral("the receipt prints the rent period of a bill that charges no negative rent"), where,
                      period ? QStringLiteral("a period") : QStringLiteral("blank"), q.asString("myrq"));
      // Its reading period from the last reading to this one, blank too for a negative rent.
      const QDate from = q.asDate("up_cbdatetime"), to = q.asDate("cbdatetime");
      // The expected text is blank when the rent is negative or either reading date is missing,
      // otherwise both dates in ISO form joined by 至.
      const QString readings = q.asMoney("fwzj") < Money() || !from.isValid() || !to.isValid()
                                   ? QString()
                                   : from.toString(Qt::ISODate) + QStringLiteral("至") + to.toString(Qt::ISODate);
      const QStringList printed = q.asString("cbrq").split(QStringLiteral("至"));
      // The printed dates may carry a time of day, so each side is cut to its first ten
      // characters, the length of an ISO date. If the text does not split in two it is compared as
      // it is, so stray text fails where a blank is expected.
      const QString shown = printed.size() == 2 ? printed[0].trimmed().left(10) + QStringLiteral("至") +
                                                      printed[1].trimmed().left(10)
                                                : q.asString("cbrq");
      if (shown != readings)
        listViolation(QStringLiteral("the receipt prints the reading period of a bill that charges no negative rent"),
                      where, readings, q.asString("cbrq"));
      checkPrintedHeader(q, before.house);
    });
    checkNoticeRows(print, home ? "cb_thisdate" : "zjyxq");
    if (!print.isEmpty()) {
      print.first();
      // The special print's boxes: the digits of the fees the settings pick.
      static const char* const items[][2] = {{"1", "fwzj"},   {"2", "dsf"},    {"3", "swf"},    {"4", "field1"},
                                              {"5", "field2"}, {"6", "field3"}, {"7", "field4"}, {"8", "field5"},
                                              {"9", "field6"}, {"a", "rsfy"},   {"b", "lsfy"},   {"c", "ydfy"},
                                              {"d", "mqfy"}};
      // The lowest 13 bits of c.c tick the fees. With 5, bits 0 and 2 are set, the selection is
      // "13" and the sum is fwzj plus swf. With no bit set the selection is empty and the expected
      // sum is zero.
      QString selection;
      for (int i = 0; i < 13; ++i)
        if ((c.c >> i) & 1) selection += QLatin1String(items[i][0]);
      db::Query doc(&cn);
      // The fees are added up from the bill's own row in cb rather than from the print's query, so
      // that a wrong column in the print cannot agree with itself.
      doc.open(QStringLiteral("select * from cb where id=%1").arg(id));
      Money sum;
      for (const auto& item : items)
        if (selection.contains(QLatin1String(item[0]))) sum += doc.asMoney(QLatin1String(item[1]));
      QString digits = bill::SelectedFeesInCapitals(print, selection);
      // The spaces are dropped because only the digits count here: a sum of 123.45 is 12345 fen
      // and must read 壹贰叁肆伍.
      digits.remove(QLatin1Char(' '));
      if (digits != capitalDigits(sum))
        listViolation(QStringLiteral("the special print's capitals: each digit of the picked fees' sum"),
                      where + QStringLiteral(" items ") + selection, capitalDigits(sum), digits);
      const std::unique_ptr<report::RowSource> rows = bill::BillPrintRows(print, dm_->appState().Product);
      if (Money::fromYuan(rows->value(0, rows->fieldIndex(QStringLiteral("ssje"))).toDouble()) != paid)
        listViolation(QStringLiteral("a paid bill prints what it received"), where, paid.toText(),
                      rows->value(0, rows->fieldIndex(QStringLiteral("ssje"))).toString());
      report::PrintJob job;
      job.templateName = QStringLiteral("bill3.frf");
      job.noticeDialog = false;
      job.noticeMemo = !home;
      bill::AddProductFooter(job, dm_->appState().Product);
      // One receipt is one page, so the list of codes holds just the paid bill's house.
      checkPages(QStringLiteral("the receipt"), renderPages(job, *rows), {t[0]});
    }
  }

  // The paid bills' window: the month's paid bills by house, and the bill by its number.
  {
    // Read again after the payment, because texts was taken before it and the payment may have
    // changed the row.
    const auto paidTexts = textsOf(cn, QStringLiteral("cb"), {"fw_code", "fwcode", "thismonth", "dj_h"});
    const QString house = partOf(t[0], c.c / 16);
    // The bills paid before, with this one now.
    std::set<qlonglong> ofMonth;
    // The paid bills are those the model held as not open, plus the one just paid, which last_ may
    // still hold as open. The month must be equal and the house may match in part.
    for (const auto& [o, pt] : paidTexts) {
      const auto b = last_.bills.find(o);
      if ((o == id || (b != last_.bills.end() && !b->second.open)) && pt[2] == t[3] && holds(pt[0], house))
        ofMonth.insert(o);
    }
    checkList(QStringLiteral("the paid bills of the month"), bill::PaidBillsSql(house, QString(), t[3]), ofMonth);
    checkPaidBillsOrder(bill::PaidBillsSql(house, QString(), t[3]));
    // lodgehome finds a bill by its id, lodgedesk by the number in dj_h. A bill without a number
    // is not searched for, as an empty number would not name a bill.
    const QString number = home ? QString::number(id) : paidTexts.at(id)[3];
    if (!number.isEmpty()) {
      std::set<qlonglong> byNumber;
      // In lodgedesk several bills may carry one number, and then each of them is expected.
      for (const auto& [o, pt] : paidTexts)
        if (home ? o == id : same(pt[3], number)) byNumber.insert(o);
      checkList(QStringLiteral("the paid bill by its number"), bill::PaidBillOfNumberSql(number, dm_->appState().Product),
                byNumber, [&](const db::Query& q) {
                  // Other rows may share the number, so the amounts are compared on the bill just
                  // paid alone.
                  if (q.asInt("id") == id && (q.asMoney("ssje") != paid || q.asMoney("yskye") != due - paid))
                    listViolation(QStringLiteral("the paid bill found by its number holds what was received"), where,
                                  paid.toText(), q.asMoney("ssje").toText());
                });
    }
  }
  return done(QStringLiteral("bill %1 found by %2, paid %3 of %4").arg(id).arg(how, paid.toText(), due.toText()));
}

// ---- The batch window ----

Outcome World::batchWindow(const Command& c) {
  // Here c.a picks the bill whose texts are typed into the filter, c.b what is ticked and done,
  // c.c the filter and c.d the bank account. Charging and printing both start from the same ticked
  // rows.
  db::Connection& cn = conn();
  const bool home = program_ == Program::Home;
  // Now and then the landlord types or clears a client's bank account in the client's record.
  if (c.d % 4 == 0) {
    const QList<qlonglong> clients = ids(QStringLiteral("select id from baseinfo where flag=2 order by id"));
    // The list must not be empty, since its size divides the index. With c.d = 4 the first client
    // gets the account 62224; with c.d = 0 the first client's account is cleared.
    if (!clients.isEmpty())
      cn.executeNative(QStringLiteral("UPDATE baseinfo SET expand19=?1 WHERE id=?2"),
                       {(c.d / 4) % 2 ? QVariant(QStringLiteral("6222%1").arg(c.d)) : QVariant(QString()),
                        clients[(c.d / 8) % clients.size()]});
    // The client's record is saved on its own, before the batch window opens.
    checkCommittedStep(Kind::BatchWindow, QStringLiteral("a client's bank account typed"));
  }
  const auto texts = textsOf(cn, QStringLiteral("cb"), {"glc", "fw_code", "kh_id"});
  // The bills a meter reading made (a check-in's or a download's first bill is none).
  const QList<qlonglong> read = ids(QStringLiteral("select id from cb where iscb=true"));
  // Read after the update above, so the filter's expectation sees the account just typed or
  // cleared.
  const auto clients = textsOf(cn, QStringLiteral("baseinfo where flag=2"), {"expand19"});
  // The grid's bank account column: the clients that have one.
  QHash<qlonglong, QString> accounts;
  for (const auto& [id, t] : clients)
    if (!t[0].isEmpty()) accounts.insert(id, t[0]);
  // The tables are compared by content, while the report names only their sizes. Equal numbers in
  // a violation mean that a client or an account text differs.
  if (batch::BankAccounts(cn) != accounts)
    listViolation(QStringLiteral("the batch window shows each client's bank account"), QStringLiteral("baseinfo flag 2"),
                  QString::number(accounts.size()), QString::number(batch::BankAccounts(cn).size()));
  QList<qlonglong> open;
  for (const auto& [id, b] : last_.bills)
    if (b.open && b.current && texts.count(id)) open << id;
  // This must come before the indexes below, which are taken modulo the number of open bills.
  if (open.isEmpty()) return nothing(QStringLiteral("no open bill in the batch window"));
  checkBatchPrintOfListed(open);
  const QStringList& sample = texts.at(open[c.a % open.size()]);
  batch::BillFilter filter;
  // lodgedesk leaves the branch empty, which matches every bill.
  if (home) filter.branch = partOf(sample[0], c.c);
  filter.houseCode = partOf(sample[1], c.c / 4);
  // The special filter as its box reads: every bill, bills of clients with a bank account, or without.
  const int picked = (c.c / 16) % 3;
  const QString special = batch::SpecialItems()[picked];
  filter.special = batch::SpecialFromText(special);
  // Decides as the filter should, from the branch, the house and the special choice. The special
  // choice comes from picked and not from the filter passed in, which is sound as long as the
  // narrower filter is a copy of the first.
  auto matches = [&](qlonglong id, const batch::BillFilter& f) {
    const QStringList& bt = texts.at(id);
    // An empty or unreadable client id becomes 0, for which the lookup is expected to find no
    // client.
    const auto client = clients.find(bt[2].toLongLong());
    const bool account = client != clients.end() && !client->second[0].isEmpty();
    // Choice 1 wants an account and choice 2 wants none. A bill without a client record passes
    // only under choice 0, so it is missing even from the bills without an account.
    const bool wanted = picked == 0 || (client != clients.end() && account == (picked == 1));
    return holds(bt[0], f.branch) && holds(bt[1], f.houseCode) && wanted;
  };
  std::set<qlonglong> listed;
  for (qlonglong id : open)
    if (matches(id, filter)) listed.insert(id);
  const QString how = QStringLiteral("branch '%1' house '%2' %3").arg(filter.branch, filter.houseCode, special);
  checkList(QStringLiteral("the batch window's open bills"), batch::ListSql(filter), listed);

  // "选择全部" ticks what the filter finds; "选择取消" under a narrower filter unticks part of it;
  // a click in the grid flips one row.
  batch::Selection selection;
  batch::SelectMatching(cn, filter, selection, true);
  std::set<qlonglong> ticked = listed;
  if ((c.b / 4) % 2) {
    batch::BillFilter narrower = filter;
    // Branch and special filter stay and the house becomes the full code of some open bill. Since
    // the match is partial, clearing A1 also clears A12. The code may lie outside the first
    // filter, and then nothing is unticked.
    narrower.houseCode = texts.at(open[c.b % open.size()])[1];
    batch::SelectMatching(cn, narrower, selection, false);
    for (qlonglong id : open)
      if (matches(id, narrower)) ticked.erase(id);
  }
  if ((c.b / 8) % 2) {
    // The row is taken from the open bills, not from the listed ones, so a flip can tick a bill
    // that the filter did not find.
    const qlonglong flip = open[(c.b / 16) % open.size()];
    const bool tick = !selection.isTicked(flip);
    selection.set(flip, tick);
    if (tick)
      ticked.insert(flip);
    else
      ticked.erase(flip);
  }
  const QList<qlonglong> chosen = selection.ids();
  // The set comparison shows which bills are ticked; the size comparison catches an id held twice,
  // which the set would swallow.
  if (std::set<qlonglong>(chosen.begin(), chosen.end()) != ticked || chosen.size() != static_cast<int>(ticked.size()))
    listViolation(QStringLiteral("the batch window ticks what its filter finds, once each"), how, idText(ticked),
                  idText(std::set<qlonglong>(chosen.begin(), chosen.end())));
  if (chosen.isEmpty()) return nothing(QStringLiteral("nothing ticked in the batch window: ") + how);

  // An even c.b charges, an odd one prints. With 12 part of the ticks is cleared (12 / 4 is odd),
  // the first open bill is flipped (12 / 8 is odd, 12 / 16 is 0) and the rest is charged; 1 prints
  // bills and 3 prints notices.
  if (c.b % 2 == 0) {
    steerOntoTicked(c, chosen);
    beforeSave();
    const batch::ChargeResult r = chargeTicked(chosen);
    // Only a run that charges nothing counts as refused. If some of the ticked bills are charged,
    // the outcome names both numbers.
    if (r.charged == 0) return refused(r.summary());
    return done(QStringLiteral("batch window (%1) charged %2 of %3 ticked").arg(how).arg(r.charged).arg(chosen.size()));
  }

  // "确定打印": the audit row, then the ticked bills read from meters of houses let now, one a page.
  const bool notices = (c.b / 2) % 2;
  const QString op = dm_->appState().OperatorName;
  // Counted before the write, so that exactly one new row can be demanded after it.
  const qlonglong audits = ids(QStringLiteral("select count(*) from log1")).value(0);
  batch::WritePrintAuditRow(cn, notices, op);
  db::Query last(&cn);
  // Newest first, so the row the query stands on after opening is the one just written.
  last.open(QStringLiteral("select gn,czr from log1 order by id desc"));
  const QString gn = notices ? u("批量打印通知单") : u("批量打印收费单");
  if (ids(QStringLiteral("select count(*) from log1")).value(0) != audits + 1 || last.asString("gn") != gn ||
      last.asString("czr") != op)
    listViolation(QStringLiteral("a batch print writes its audit row"), how, gn + QLatin1Char('/') + op,
                  last.asString("gn") + QLatin1Char('/') + last.asString("czr"));
  // In the special bill mode notices still print, but bills stop here. The audit row has been
  // written and checked by then, so a refused bill print leaves its row too.
  if (!notices && dm_->appSettings().SpecialPrint1 == QLatin1String("1"))
    return done(QStringLiteral("batch print refused in the special bill mode"));
  db::Query q;
  batch::OpenPrintDataset(cn, q, chosen, op, dm_->appState().Product);
  std::set<qlonglong> printed;
  // A ticked bill is left out of the print without an error if no meter reading made it or its
  // house has no current stay, so the print may have fewer pages than there are ticks.
  for (qlonglong id : chosen)
    if (last_.bills.count(id) && last_.bills.at(id).open && read.contains(id) &&
        last_.currentStay(last_.bills.at(id).house))
      printed.insert(id);
  checkList(QStringLiteral("the batch print's bills"), q.sql(), printed);
  checkBatchPrintOrder(q);
  checkNoticeRows(q, home ? "cb_thisdate" : "zjyxq");
  const std::unique_ptr<report::RowSource> rows = bill::BillPrintRows(q, dm_->appState().Product);
  QStringList codes;
  const int received = rows->fieldIndex(QStringLiteral("ssje")), balance = rows->fieldIndex(QStringLiteral("yskye"));
  const int number = rows->fieldIndex(QStringLiteral("dj_h"));
  for (int r = 0; r < rows->rowCount(); ++r) {
    q.moveTo(r);
    // The code is noted before the model is asked for the bill. A row the model does not know
    // still has its page, and skipping its code would shift the later pages against their codes.
    codes << q.asString("fw_code").trimmed();
    const auto b = last_.bills.find(q.asInt("id"));
    if (b == last_.bills.end()) continue;
    checkPrintedHeader(q, b->second.house);
    if (!rows->value(r, received).isNull() || Money::fromYuan(rows->value(r, balance).toDouble()) != b->second.due)
      listViolation(QStringLiteral("a batch print shows an open bill's whole amount due as owed, nothing received"),
                    QStringLiteral("cb %1").arg(b->first), b->second.due.toText(), rows->value(r, balance).toString());
    // The number field is compared with the id only in lodgehome, which has its id as the bill's
    // number.
    if (home && rows->value(r, number).toLongLong() != b->first)
      listViolation(QStringLiteral("lodgehome's bills print their id as the number"), QStringLiteral("cb %1").arg(b->first),
                    QString::number(b->first), rows->value(r, number).toString());
  }
  report::PrintJob job = batch::BatchPrintJob(notices);
  bill::AddProductFooter(job, dm_->appState().Product);
  checkPages(notices ? QStringLiteral("the batch notices") : QStringLiteral("the batch bills"), renderPages(job, *rows), codes);
  return done(QStringLiteral("batch window (%1) printed %2 of %3 ticked").arg(how).arg(printed.size()).arg(chosen.size()));
}

// ---- The registers ----

Outcome World::feeLists(const Command& c) {
  db::Connection& cn = conn();
  const bool home = program_ == Program::Home;
  const ProductKind product = dm_->appState().Product;
  // A range of dates in the last months; one time in three up to today, where the newest rows are.
  const QDate from = today_.addDays(-(c.c % 120)), to = c.c % 3 == 0 ? today_ : from.addDays(c.c / 120 % 90);
  // With c.c = 250 the range starts 250 % 120 = 10 days ago and, as 250 is no multiple of 3, ends
  // 250 / 120 = 2 days after that. The end may lie after today.
  const QString range = QStringLiteral("%1..%2").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
  // Both ends belong to the range; a date that cannot be read lies outside it.
  auto within = [&](const QDate& d) { return d.isValid() && d >= from && d <= to; };
  // lodgehome goes through three registers by c.b % 3. lodgedesk gets only 0 or 2, which skips the
  // parking fees.
  const int which = home ? c.b % 3 : (c.b % 2) * 2;
  if (which == 0) {
    // The extra fees' register and a fee's voucher.
    const auto texts = textsOf(cn, QStringLiteral("bfy"), {"code", "khname", "dj_h"});
    QList<qlonglong> all;
    for (const auto& [id, f] : last_.fees)
      if (texts.count(id)) all << id;
    if (all.isEmpty()) return nothing(QStringLiteral("no extra fee in the register"));
    const qlonglong id = choose(all, QStringLiteral("bfy"), c.a);
    const QStringList& t = texts.at(id);
    const QString house = partOf(t[0], c.d), client = partOf(t[1], c.d / 4);
    // One time in three a number is typed: c.d = 48 gives 48 / 16 = 3 and types one, c.d = 16
    // gives 1 and does not. A lodgedesk fee with an empty dj_h leaves the box empty, and the
    // search goes by dates and texts again.
    const QString number = (c.d / 16) % 3 == 0 ? (home ? QString::number(id) : t[2]) : QString();
    std::set<qlonglong> expected;
    for (qlonglong o : all) {
      const QStringList& ot = texts.at(o);
      // A typed number replaces the other conditions: the fee is then expected even outside the
      // dates and whatever the house and client boxes hold.
      if (!number.isEmpty() ? (home ? o == id : same(ot[2], number))
                            : within(last_.fees.at(o).day) && holds(ot[0], house) && holds(ot[1], client))
        expected.insert(o);
    }
    checkList(QStringLiteral("the extra fees' register"), extrafee::ListSql(from, to, house, client, number, product),
              expected, [&](const db::Query& q) {
                const Fee& f = last_.fees.at(q.asInt("id"));
                if (q.asMoney("hj") != f.received || q.asMoney("yskye") != f.balance)
                  listViolation(QStringLiteral("the extra fees' register shows each fee's amount received and balance"),
                                QStringLiteral("bfy %1").arg(f.id), f.received.toText() + QLatin1Char('/') + f.balance.toText(),
                                q.asMoney("hj").toText() + QLatin1Char('/') + q.asMoney("yskye").toText());
              });
    // The order is checked by the day in expand9, its first ten characters, looked up from the
    // row's own record.
    checkListOrder(QStringLiteral("the extra fees' register"), extrafee::ListSql(from, to, house, client, number, product),
                   [&](qlonglong o) { return cn.scalar(QStringLiteral("select expand9 from bfy where id=%1").arg(o)).toString().left(10); });
    checkFeeRegisterOrder();
    db::Query voucher(&cn);
    voucher.open(extrafee::VoucherSql(id, product));
    checkVoucherColumns(voucher, id);
    const Fee& f = last_.fees.at(id);
    Money items;
    // A voucher without a row has no columns to add; the row count tested below reports it.
    if (!voucher.isEmpty())
      for (const char* col : {"yj", "fwzj", "rsfy", "lsfy", "ydfy", "mqfy", "dsf", "swf", "field1", "field2", "field3",
                              "field4", "field5", "field6", "znj"})
        items += voucher.asMoney(QLatin1String(col));
    // lodgehome keeps one deposit; lodgedesk's further deposits print as they stand.
    if (!home) items += voucher.asMoney("yj1") + voucher.asMoney("yj2") + voucher.asMoney("yj3");
    if (voucher.recordCount() != 1 || voucher.asMoney("hj") != f.received || voucher.asMoney("yskye") != f.balance ||
        items != f.items || voucher.asMoney("up_yskye") != f.broughtIn)
      listViolation(QStringLiteral("the voucher prints the fee's items, the balance brought in, received and left"),
                    QStringLiteral("bfy %1").arg(id),
                    QStringLiteral("%1/%2/%3/%4").arg(f.items.toText(), f.broughtIn.toText(), f.received.toText(), f.balance.toText()),
                    QStringLiteral("%1/%2/%3/%4 (%5 rows)")
                        .arg(items.toText(), voucher.asMoney("up_yskye").toText(), voucher.asMoney("hj").toText(),
                             voucher.asMoney("yskye").toText())
                        .arg(voucher.recordCount()));
    // The pages are kept because two checks read them, one for the house and footer and one for
    // the captions.
    const QStringList pages = renderPages(extrafee::VoucherJob(dm_->appSettings(), product), report::QueryRowSource(voucher));
    checkPages(QStringLiteral("the extra fee's voucher"), pages, {t[0]});
    checkVoucherCaptions(pages, id);
    return done(QStringLiteral("extra fees' register %1 '%2' '%3' '%4', voucher of %5").arg(range, house, client, number).arg(id));
  }
  if (which == 1) {
    // lodgehome's parking fees: the register over a date range, a receipt by its number.
    auto texts = textsOf(cn, QStringLiteral("cw_sf"), {"cw_code", "zkhname", "expand9", "hj"});
    // An empty register would leave nothing to check, so a parking fee is taken first and the
    // table read again. If it is still empty after that, the command ends.
    if (texts.empty()) takeParkingFeeFirst(c);
    texts = textsOf(cn, QStringLiteral("cw_sf"), {"cw_code", "zkhname", "expand9", "hj"});
    if (texts.empty()) return nothing(QStringLiteral("no parking fee in the register"));
    QList<qlonglong> all;
    for (const auto& [id, t] : texts) all << id;
    const qlonglong id = choose(all, QStringLiteral("cw_sf"), c.a);
    const QString space = partOf(texts.at(id)[0], c.d), tenant = partOf(texts.at(id)[1], c.d / 4);
    std::set<qlonglong> expected;
    // expand9 holds the date as text, so its first ten characters are read as an ISO day before
    // the range is applied.
    for (const auto& [o, t] : texts)
      if (within(QDate::fromString(t[2].left(10), Qt::ISODate)) && holds(t[0], space) && holds(t[1], tenant)) expected.insert(o);
    // Filled by the row callback during checkList, so it is the total of what the register shows,
    // not of what was expected.
    Money listed;
    checkList(QStringLiteral("the parking fees' register"), parkingfee::ListSql(from, to, space, tenant, QString()), expected,
              [&](const db::Query& q) { listed += q.asMoney("hj"); });
    // With no text typed the register's total is the parking money of the range.
    Money taken;
    for (const Receipt& r : last_.receipts)
      if (r.kind == u("车位费") && within(r.day)) taken += r.amount;
    // The sums can agree only if neither box narrows the list, because the receipts are added up
    // over the dates alone.
    if (space.isEmpty() && tenant.isEmpty() && listed != taken)
      listViolation(QStringLiteral("the parking fees' register adds up to the parking money of its dates"), range,
                    taken.toText(), listed.toText());
    db::Query receipt(&cn);
    // The range is passed along although the chosen fee may lie outside it. The check thus also
    // demands that a number overrides the dates.
    receipt.open(parkingfee::ListSql(from, to, QString(), QString(), QString::number(id)));
    if (receipt.recordCount() != 1 || receipt.asMoney("hj") != Money::fromText(texts.at(id)[3]))
      listViolation(QStringLiteral("a parking fee found by its receipt number"), QStringLiteral("cw_sf %1").arg(id),
                    texts.at(id)[3], receipt.asMoney("hj").toText());
    db::Query print(&cn);
    print.open(parkingfee::ReceiptSql(id));
    checkPages(QStringLiteral("the parking receipt"), renderPages(parkingfee::ReceiptJob(), report::QueryRowSource(print)),
               {texts.at(id)[0]});
    return done(QStringLiteral("parking fees' register %1 '%2' '%3', receipt %4").arg(range, space, tenant).arg(id));
  }
  // The check-in records: current stays or ended ones, by house, inner code and tenant, or by number.
  const auto texts = textsOf(cn, QStringLiteral("client_into"), {"fw_code", "fwcode", "zkhname", "dj_h"});
  const bool history = (c.d / 16) % 2;
  QList<qlonglong> all;
  // history is true for ended stays, so the comparison keeps current stays when it is false and
  // ended ones when it is true.
  for (const auto& [id, s] : last_.stays)
    if (s.current != history && texts.count(id)) all << id;
  if (all.isEmpty()) return nothing(QStringLiteral("no check-in record to list"));
  const qlonglong id = choose(all, QStringLiteral("client_into"), c.a);
  const QStringList& t = texts.at(id);
  // c.d is cut into independent choices: house, inner code, the ended switch, client and number in
  // turn. With 144 the three texts are typed whole, ended stays are listed (144 / 16 = 9 is odd)
  // and no number is typed (144 / 128 = 1).
  const QString house = partOf(t[0], c.d), inner = partOf(t[1], c.d / 4), client = partOf(t[2], c.d / 32);
  // lodgehome finds a record by its id: now and then one typed with letters, which finds none.
  const bool noNumber = home && (c.d / 384) % 2;
  // With c.d = 0 lodgehome types the plain id; with 384 it types the id after "No.", as 384 / 128
  // is a multiple of 3 and 384 / 384 is odd.
  const QString number =
      (c.d / 128) % 3 == 0 ? (home ? (noNumber ? QStringLiteral("No.%1").arg(id) : QString::number(id)) : t[3]) : QString();
  std::set<qlonglong> expected;
  for (const auto& [o, ot] : texts) {
    const auto s = last_.stays.find(o);
    if (s == last_.stays.end()) continue;
    // A number finds its record whether the stay is current or ended, and the three texts are then
    // ignored. The number typed with letters matches no record, so the expected set stays empty.
    if (!number.isEmpty() ? (home ? !noNumber && o == id : same(ot[3], number))
                          : s->second.current != history && holds(ot[0], house) && holds(ot[1], inner) && holds(ot[2], client))
      expected.insert(o);
  }
  checkList(QStringLiteral("the check-in records"), checkin::RecordsSql(house, inner, client, history, number, product),
            expected, [&](const db::Query& q) {
              const Stay& s = last_.stays.at(q.asInt("id"));
              if (q.asMoney("ysje") != s.due || q.asMoney("hj") != s.received || q.asMoney("yskye") != s.balance)
                listViolation(QStringLiteral("the check-in records show each stay's amount due, received and balance"),
                              QStringLiteral("client_into %1").arg(s.id),
                              QStringLiteral("%1/%2/%3").arg(s.due.toText(), s.received.toText(), s.balance.toText()),
                              QStringLiteral("%1/%2/%3").arg(q.asMoney("ysje").toText(), q.asMoney("hj").toText(),
                                                             q.asMoney("yskye").toText()));
            });
  // checkList compares only which stays are shown, so their display order needs this second look
  // at the same statement.
  checkDisplayOrder(QStringLiteral("the check-in records list their stays"),
                    checkin::RecordsSql(house, inner, client, history, number, product),
                    QStringLiteral("'%1' '%2' '%3' '%4'").arg(house, inner, client, number));
  return done(QStringLiteral("check-in records %1 '%2' '%3' '%4' '%5'").arg(history ? "ended" : "current").arg(house, inner, client, number));
}

}  // namespace sim

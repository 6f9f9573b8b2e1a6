/*
 * Reads the report templates built into the program as a Qt resource and copies them to the
 * installation. Both reading functions register the resource themselves, so they can be called in
 * either order, and installDefaultTemplates works through them.
 */
#include "platform/report/default_templates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/report/template.h"

// The resource lives in a static library: it must be registered by hand, outside any namespace.
static void registerTemplateResource() { Q_INIT_RESOURCE(report_templates); }

namespace report {
namespace {
const QString kPrefix = QStringLiteral(":/report/templates/");
}

QStringList defaultTemplateNames() {
  registerTemplateResource();
  return QDir(kPrefix).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
}

QByteArray defaultTemplate(const QString& name, const QString& variant) {
  registerTemplateResource();
  // Only the file name counts: "report\bill.frf" and "bill.frf" find the same template.
  const QString file = QFileInfo(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
  QFile own(kPrefix + variant + QLatin1Char('/') + file);
  // A variant without its own copy of this template falls through to the shared one.
  if (!variant.isEmpty() && own.open(QIODevice::ReadOnly)) return own.readAll();
  QFile f(kPrefix + file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool installDefaultTemplates(QString* error, const QString& variant) {
  for (const QString& name : defaultTemplateNames()) {
    const QString target = templatePath(name);
    // An existing file is skipped, so a repeated run only fills gaps, also after a run that
    // stopped at a failure.
    if (QFileInfo::exists(target)) continue;
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(defaultTemplate(name, variant)) < 0) {
      if (error) *error = QStringLiteral("报表模板文件无法写入：%1(%2)").arg(QDir::toNativeSeparators(target), out.errorString());
      return false;
    }
  }
  return true;
}

}  // namespace report

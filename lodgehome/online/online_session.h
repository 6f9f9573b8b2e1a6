#pragma once
// Everything of the online service that lodgehome keeps for the run, in one object for the data
// module to own: the state read from login.ini and fetched at login, the channel for calls a
// window waits for, the worker of the unattended jobs, and the publishing timer's job.
//
//   login (account field not blank):  session.Login(account, password);
//   main window timer (1 s):          if (!session.TimerTick(*dm.connection())) timer->stop();
//   after a check-in/-out or booking: session.Upload({name, idNo, phone, TenantUpload::CheckIn});
//   client save, alliance on:         if (!BlacklistAllowsRegistration(session.service(), name, idNo)) return;
//   web promotion:                    TfrmFw_web(dm, session.service())
//   main window destroyed:            session.Close();
#include <QString>
#include <memory>

#include "lodgehome/online/online_service.h"
#include "lodgehome/online/online_state.h"
#include "lodgehome/online/service_worker.h"
#include "lodgehome/online/tenant_upload.h"
#include "lodgehome/online/vacant_publisher.h"

class THomeDM;

class OnlineSession {
 public:
  // Reads the service's place from login.ini in appDir.
  explicit OnlineSession(const QString& appDir);
  ~OnlineSession();

  OnlineState& state() { return state_; }
  OnlineService& service() { return service_; }
  ServiceWorker& worker() { return worker_; }

  // The login's fetches for the typed account; a failure keeps the previous settings and is
  // not reported (false).
  bool Login(const QString& account, const QString& password);
  // One tick of the main window's timer; false: switch the timer off.
  bool TimerTick(db::Connection& db);
  // The tenant upload after a saved check-in, check-out or booking; never reports anything.
  bool Upload(const TenantUpload& upload) { return UploadTenant(worker_, state_, upload); }
  // The main window is closing: the channel is closed, errors ignored.
  void Close() { service_.Disconnect(); }

 private:
  QString appDir_;
  OnlineState state_;
  OnlineService service_;
  ServiceWorker worker_;
  std::unique_ptr<VacantHousePublisher> publisher_;
  db::Connection* publisherDb_ = nullptr;
};

// The data module's hooks into the session: every tenant the commands report is uploaded in the
// background, and a client save asks the blacklist (the session's refusal or unreachable service
// stops it). A null session uploads nothing and lets every client be saved.
void AttachOnlineSession(THomeDM& dm, OnlineSession* session);

// The login's fetches for the typed account, then the account's defaults for the listing fields
// of the house windows and batch creation copied into the data module's state. False when the
// service could not be reached or did not answer within the login's limit: the settings keep
// their previous values.
bool LoginToService(THomeDM& dm, OnlineSession& session, const QString& account, const QString& password);

// What the main window's status bar says when the login could not reach the online service.
inline const QString kServiceUnreachableNote = QStringLiteral("在线服务连接不上，本次运行不使用在线功能");

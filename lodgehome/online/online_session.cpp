/*
 * Ties one run's online state to its users: the login fills the state, the timer drives the
 * publisher, and the data module's hooks pass tenants and blacklist questions to the session.
 */
#include "lodgehome/online/online_session.h"

#include "lodgehome/engine/dm_home.h"

OnlineSession::OnlineSession(const QString& appDir) : appDir_(appDir), service_(state_) {
  LoadOnlineSettings(appDir, state_);
}

OnlineSession::~OnlineSession() = default;

bool OnlineSession::Login(const QString& account, const QString& password) {
  state_.OnlineAccount = account;
  state_.OnlinePassword = password;
  return service_.FetchAccountSettings(appDir_);
}

bool OnlineSession::TimerTick(db::Connection& db) {
  // Made on the first tick and kept between ticks; a tick with another connection replaces it, as
  // it was built on the old one.
  if (!publisher_ || publisherDb_ != &db) {
    publisher_ = std::make_unique<VacantHousePublisher>(db, state_, worker_);
    publisherDb_ = &db;
  }
  return publisher_->PublishVacantHouses();
}

void AttachOnlineSession(THomeDM& dm, OnlineSession* session) {
  // Both hooks hold the bare pointer, so the session must outlive their use.
  dm.tenantReporter = [session](int kind, const QString& name, const QString& idNo, const QString& phone) {
    if (session) session->Upload({name, idNo, phone, static_cast<TenantUpload::Kind>(kind)});
  };
  dm.registrationCheck = [session](const QString& name, const QString& idNo) {
    return !session || BlacklistAllowsRegistration(session->service(), name, idNo);
  };
}

bool LoginToService(THomeDM& dm, OnlineSession& session, const QString& account, const QString& password) {
  const bool reached = session.Login(account, password);
  const OnlineState& s = session.state();
  dm.state.ServiceCompany = s.ServiceCompany;
  dm.state.ServicePhone = s.ServicePhone;
  dm.state.ServiceCompanyName = s.ServiceCompanyName;
  dm.state.ServicePhoto = s.ServicePhoto;
  dm.state.ServiceCity = s.ServiceCity;
  return reached;
}

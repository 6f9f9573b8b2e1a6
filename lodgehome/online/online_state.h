#pragma once
// What lodgehome knows of its online service for the run: where the service is (login.ini),
// the account typed at login, and the account's settings that the login fetches.
#include <QString>

// Where the service is and how long a connection attempt and a call may take.
struct ServiceEndpoint {
  QString address;     // login.ini [login1] server1
  QString portText;    // dk (9996 in a standard installation)
  QString serverName;  // zjc
  int connectTimeoutMs = 3000;
  int callTimeoutMs = 5000;
  // The login's whole conversation (connection and every fetch): a slow service holds the login
  // no longer than this, however many calls each stay within their own time-out.
  int loginTimeoutMs = 10000;
};

struct OnlineState {
  ServiceEndpoint endpoint;
  QString ServiceAddress1, ServiceAddress2, ServiceAddress3;  // server1..server3 as read at start
  QString LocationPageUrl;  // login.ini [login1] ip_url: the IP-location page; empty: no location

  // Typed at login.
  QString OnlineAccount;
  QString OnlinePassword;
  // The installation's account name sent with uploads (login.ini [login1] ztname).
  QString OnlineAccountId;

  // Fetched at login; empty until then.
  QString AllianceEnabled;  // "1": new clients are looked up in the alliance blacklist
  QString ServiceCompany;
  QString ServicePhone;
  QString ServiceCompanyName;
  QString ServicePhoto;
  QString ServiceCity;
  QString ServiceCitySite;
};

// Reads the service's place and the installation's account name from login.ini in appDir.
void LoadOnlineSettings(const QString& appDir, OnlineState& state);

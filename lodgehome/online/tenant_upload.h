#pragma once
// The report of a tenant to the online service after a check-in, check-out or booking: typed
// fields, sent in the background. Best-effort: whatever fails (location page, connection, call),
// the business record is already saved, nothing is shown and nothing is retried.
#include <QString>

class ServiceWorker;
struct OnlineState;

struct TenantUpload {
  enum Kind { CheckIn = 1, CheckOut = 2, Booking = 3 };
  QString name;
  QString idNo;  // empty for a booking
  QString phone;
  Kind kind = CheckIn;
};

// Queues the upload on the worker: the location page (login.ini ip_url), then FUpClient with the
// name, ID number, phone, the installation's account, the kind and the location. A check-in or
// check-out without phone or ID number, or a booking without phone, is not sent (false).
bool UploadTenant(ServiceWorker& worker, const OnlineState& state, const TenantUpload& upload);

/*
 * Checks a tenant report on the caller's thread, then queues a job that fetches the location and
 * makes the FUpClient call.
 */
#include "lodgehome/online/tenant_upload.h"

#include "lodgehome/online/location_page.h"
#include "lodgehome/online/online_state.h"
#include "lodgehome/online/service_worker.h"
#include "platform/remote/connection.h"

bool UploadTenant(ServiceWorker& worker, const OnlineState& state, const TenantUpload& upload) {
  if (upload.phone.trimmed().isEmpty()) return false;
  if (upload.kind != TenantUpload::Booking && upload.idNo.trimmed().isEmpty()) return false;
  // The job runs later on the worker's thread, so it gets copies and does not read the caller's
  // state.
  const ServiceEndpoint endpoint = state.endpoint;
  const QString pageUrl = state.LocationPageUrl;
  const QString account = state.OnlineAccountId;
  TenantUpload u = upload;
  if (u.kind == TenantUpload::Booking) u.idNo.clear();
  worker.post([endpoint, pageUrl, account, u](ServiceWorker::Link& link) {
    // Asked before the location page, so that a back-off costs no page fetch; connect() asks
    // again.
    if (link.isResting()) return;
    const QString location = FetchLocation(pageUrl, endpoint.connectTimeoutMs);
    if (!link.connect(endpoint)) return;
    try {
      link.connection().call(QStringLiteral("FUpClient"),
                             {u.name, u.idNo, u.phone, account, int(u.kind), location});
      link.succeeded();
    } catch (const remote::Error& e) {
      if (e.kind() != remote::Error::Kind::Remote) link.failed();
    }
  });
  return true;
}

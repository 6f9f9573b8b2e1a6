#!/usr/bin/env bash
# The layering check on small trees: each case adds one file to a clean tree and says whether the
# check must pass or fail.
# Usage: check_layering_test.sh CHECK_SCRIPT
set -u
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

clean_tree() {
  rm -rf "$work/tree" && mkdir -p "$work/tree"/{platform/db,cs_library,common/billing/payment,lodgedesk/engine,lodgehome/engine,lodgepatch}
  echo '#include "platform/db/db.h"' > "$work/tree/cs_library/cs.cpp"
  printf '#include "cs_library/cs.h"\n#include "platform/db/db.h"\n' > "$work/tree/common/billing/payment/payment.cpp"
  echo '#include "common/billing/payment/payment.h"' > "$work/tree/lodgedesk/engine/dm.cpp"
  echo '#include "common/billing/payment/payment.h"' > "$work/tree/lodgehome/engine/dm_home.cpp"
  echo 'lodge_folder_library(common_billing_payment LINKS common_billing_bills cs_library platform_db)' \
    > "$work/tree/common/billing/payment/CMakeLists.txt"
  echo 'lodge_folder_library(lodgehome_engine LINKS common_engine)' > "$work/tree/lodgehome/engine/CMakeLists.txt"
}

# expect: pass or fail; file: path in the tree; line: its text
cases=(
  "pass|common/billing/payment/x.h|#include \"common/engine/app_state.h\""
  "pass|lodgehome/engine/x.cpp|#include \"lodgehome/online/online_service.h\""
  "fail|common/billing/payment/x.cpp|#include \"lodgedesk/engine/dm.h\""
  "fail|common/billing/payment/x.h|  #  include <lodgehome/engine/dm_home.h>"
  "fail|platform/db/x.cpp|#include \"lodgehome/engine/dm_home.h\""
  "fail|platform/db/x.cpp|#include \"common/engine/settings.h\""
  "fail|cs_library/x.cpp|#include \"lodgedesk/engine/dm.h\""
  "fail|lodgedesk/engine/x.cpp|#include \"lodgehome/engine/dm_home.h\""
  "fail|lodgehome/engine/x.h|#include \"lodgedesk/engine/dm.h\""
  "fail|common/billing/payment/CMakeLists.txt|target_link_libraries(common_billing_payment PUBLIC lodgedesk_engine)"
  "fail|lodgehome/engine/CMakeLists.txt|target_link_libraries(lodgehome_engine PUBLIC lodgedesk_shell)"
  "pass|common/billing/payment/CMakeLists.txt|# lodgedesk_engine is never linked here"
)
for case in "${cases[@]}"; do
  IFS='|' read -r expect file line <<< "$case"
  clean_tree
  echo "$line" >> "$work/tree/$file"
  bash "$check" "$work/tree" > "$work/out" 2>&1
  rc=$?
  if { [ "$expect" = pass ] && [ $rc -ne 0 ]; } || { [ "$expect" = fail ] && [ $rc -ne 1 ]; }; then
    echo "FAILED: expected $expect (exit $rc) for $file: $line"
    cat "$work/out"
    failures=$((failures + 1))
  fi
done
[ $failures -eq 0 ] && echo "All ${#cases[@]} layering cases behave."
exit $(( failures > 0 ))

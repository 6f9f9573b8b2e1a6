// A schema in the form of platform/db/schema.cpp, for the test of scripts/mutate-slips.
const Columns kCb = {
    {Kind::Key, "id"},
    {Kind::Real, "ysje fwzj yskye"},
    {Kind::Text, "fw_code"},
};

std::vector<Table> tables() {
  return {
      {"cb", kCb},
  };
}

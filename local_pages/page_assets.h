#pragma once

#include "local_pages/asset_table.h"

namespace orvex {

// This program's page files (src/), compressed at build time by tools/gen_assets (target
// orvex_page_assets). The table is constant-initialised in read-only data: calling this prepares
// nothing, and the reference stays valid for the whole run.
const AssetTable& pageAssets();

}  // namespace orvex

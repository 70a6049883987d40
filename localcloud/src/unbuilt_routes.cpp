// Route groups that are not served yet; each answers through the 404 fallback until it lands.
#include "cloud_context.h"
namespace localcloud {
void registerAuthingRoutes(HttpRouter&, CloudContext&) {}
void registerObjectStorageRoutes(HttpRouter&, CloudContext&) {}
void registerOpenIdRoutes(HttpRouter&, CloudContext&) {}
}

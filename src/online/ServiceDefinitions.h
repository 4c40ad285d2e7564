#pragma once

#include <string>

#include "online/SoapMessage.h"

// The WSDL of each service and the schema of the basic types, as data/wsdl holds them
// (built into the program).
const std::string& ServiceWsdl(ServiceKind kind);
const std::string& BasicTypesSchema();

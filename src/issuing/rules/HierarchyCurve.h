#pragma once

#include <optional>
#include <string>

#include "config/IssuingState.h"
#include "keys/DomainParameters.h"

class CCVCert;
class Issuer;

// The curve of a hierarchy's EC keys. A key size text that names a catalogue curve gives
// that curve. Any other text (such as the length shown for an imported trust point on a
// foreign curve) gives the explicit domain parameters of the trust point's certificate, and
// without such a certificate the curve that stored settings always meant by it.
DomainParameters HierarchyCurve(const std::string& keySize, const std::string& trustPointCertificateFile);
// The same with the trust point's certificate decoded already (nullptr: none).
DomainParameters HierarchyCurve(const std::string& keySize, const CCVCert* trustPoint);

// The curve of the EC keys of the hierarchy under trustPoint; nothing when it signs with RSA.
// The certificate of the operation's issuer serves when it is the trust point's.
std::optional<DomainParameters> EcHierarchyCurve(const CvcaState& trustPoint, const Issuer& issuer);

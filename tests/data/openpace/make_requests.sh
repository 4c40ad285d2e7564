#!/bin/sh
# Writes two certificate requests as a terminal sends them, made with OpenSSL only:
# request_car.cvcert (the CAR of the expected issuer and an EC key with its domain
# parameters) and request_car_ext.cvcert (the same with a certificate extension).
# cvc-create writes no requests, so the data objects are put together here.
set -eu

# A data object: tag and value in hexadecimal.
tlv() {
    n=$(( ${#2} / 2 ))
    if [ "$n" -lt 128 ]; then l=$(printf %02X "$n")
    elif [ "$n" -lt 256 ]; then l=$(printf 81%02X "$n")
    else l=$(printf 82%04X "$n"); fi
    printf %s%s%s "$1" "$l" "$2"
}
text() { printf %s "$1" | xxd -p | tr -d '\n'; }
# The values of an ASN.1 dump, one a line.
values() { openssl asn1parse -inform DER | sed -n 's/.*\(INTEGER\|HEX DUMP\]\) *://p'; }
# An unsigned integer of 32 bytes.
fixed() { printf %064s "$(printf %s "$1" | sed 's/^00//')" | tr ' ' 0; }

openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:brainpoolP256r1 -out term.pem
openssl ecparam -name brainpoolP256r1 -param_enc explicit -outform DER | values > curve.txt
# version, p, a, b, G, r, f
p=$(sed -n 2p curve.txt); a=$(sed -n 3p curve.txt); b=$(sed -n 4p curve.txt)
g=$(sed -n 5p curve.txt); r=$(sed -n 6p curve.txt); f=$(sed -n 7p curve.txt)
y=$(openssl pkey -in term.pem -pubout -outform DER | tail -c 65 | xxd -p | tr -d '\n')
key=$(tlv 06 04007F00070202020203)$(tlv 81 "$(fixed "$p")")$(tlv 82 "$(fixed "$a")")$(tlv 83 "$(fixed "$b")")
key=$key$(tlv 84 "$g")$(tlv 85 "$(fixed "$r")")$(tlv 86 "$y")$(tlv 87 "$(printf %02X "$f")")
start=$(tlv 5F29 00)$(tlv 42 "$(text DECVCATEST1)")$(tlv 7F49 "$key")$(tlv 5F20 "$(text DETERM00001)")
# A certificate description extension with a hash of 32 bytes of 0xAB.
extension=$(tlv 65 "$(tlv 73 "$(tlv 06 04007F000703010301)$(tlv 80 "$(printf 'AB%.0s' $(seq 32))")")")

request() {
    body=$(tlv 7F4E "$1")
    printf %s "$body" | xxd -r -p > body.bin
    openssl dgst -sha256 -sign term.pem -out sig.der body.bin
    rs=$(values < sig.der | while read -r v; do fixed "$v"; done | tr -d '\n')
    tlv 7F21 "$body$(tlv 5F37 "$rs")" | xxd -r -p > "$2"
}
request "$start" request_car.cvcert
request "$start$extension" request_car_ext.cvcert
rm -f term.pem curve.txt body.bin sig.der

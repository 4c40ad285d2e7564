#!/bin/sh
# Kestrum side by side with OpenPACE, each comparison in one run on one machine:
# 1. The same CVCA -> DV -> IS chain issued with kestrum-cli and with OpenPACE's cvc-create,
#    then printed and verified with each tool, for ECDSA SHA-256 on brainpoolP256r1 and for
#    RSA v1.5 SHA-256 with 2048 bits: median wall time of a whole run per tool and the ratio
#    kestrum-cli / OpenPACE (lower is better).
# 2. Decoding and verifying a DV certificate in process against libeac
#    (CVC_d2i_CVC_CERT + CVC_verify_signature): rate ratio Kestrum / libeac (higher is
#    better), from bench_libeac.
# 3. A folder of IS certificates under one DV: cvc-print --cvc-dir run once per certificate
#    against one kestrum-cli verify --dir over the folder that checks the chain of every IS
#    certificate; ratio OpenPACE / Kestrum (higher is better).
# 4. For reference, the raw limits of OpenSSL (openssl speed).
#
# usage: bench/side_by_side.sh [build dir] [repetitions] [IS certificates]
set -eu

BUILD=$(realpath "${1:-build/release}")
CLI=$BUILD/src/cli/kestrum-cli
LIBEAC_BENCH=$BUILD/bench/bench_libeac
REPETITIONS=${2:-5}
FOLDER_SIZE=${3:-10000}
WORK=$(mktemp -d /tmp/kestrum-side-by-side-XXXXXX)
trap 'rm -rf "$WORK"' EXIT

now() { date +%s%N; }

# The validities kestrum-cli proposes from today: CVCA one year, DV 95 days, IS 33 days.
TODAY=$(date +%y%m%d)
CVCA_END=$(date -d '+365 days' +%y%m%d)
DV_END=$(date -d '+95 days' +%y%m%d)
IS_END=$(date -d '+33 days' +%y%m%d)

# kestrum-cli: the three page commands in a fresh settings folder, then print and verify.
kestrum_run() { # algorithm key-size cvca-certificate
    dir=$WORK/kestrum; rm -rf "$dir"; mkdir "$dir"; cd "$dir"
    "$CLI" cvca generate --algorithm "$1" --key-size "$2" --out CVCA >/dev/null
    "$CLI" dv generate --out DV >/dev/null
    "$CLI" is generate --out IS >/dev/null
    for certificate in "$3" DV.cvcert IS.cvcert; do "$CLI" print "$certificate" >/dev/null; done
    "$CLI" verify "$3" DV.cvcert IS.cvcert >/dev/null
}

# OpenPACE: OpenSSL makes the CVCA key, cvc-create the certificates and the DV and IS
# keys, cvc-print prints and verifies against the issuers stored under their CHR.
openpace_run() { # ec|rsa scheme
    dir=$WORK/openpace; rm -rf "$dir"; mkdir -p "$dir/trust"; cd "$dir"
    if [ "$1" = ec ]; then
        openssl ecparam -name brainpoolP256r1 -genkey -noout 2>/dev/null | openssl pkcs8 -topk8 -nocrypt -outform DER -out cvca.pkcs8
    else
        openssl genrsa 2048 2>/dev/null | openssl pkcs8 -topk8 -nocrypt -outform DER -out cvca.pkcs8
    fi
    cvc-create --role=cvca --type=is --chr=DECVCA00001 --issued="$TODAY" --expires="$CVCA_END" --sign-with=cvca.pkcs8 \
        --scheme="$2" --out-cert=cvca.cvcert >/dev/null
    cvc-create --role=dv_domestic --chr=DEDVTEST00001 --issued="$TODAY" --expires="$DV_END" --sign-with=cvca.pkcs8 \
        --sign-as=cvca.cvcert --scheme="$2" --out-cert=dv.cvcert --out-key=dv.pkcs8 >/dev/null
    cvc-create --role=terminal --chr=DEISTEST00001 --issued="$TODAY" --expires="$IS_END" --sign-with=dv.pkcs8 \
        --sign-as=dv.cvcert --scheme="$2" --out-cert=is.cvcert --out-key=is.pkcs8 >/dev/null
    for certificate in cvca dv is; do cvc-print --cvc $certificate.cvcert >/dev/null 2>&1 || true; done
    cp cvca.cvcert trust/DECVCA00001; cp dv.cvcert trust/DEDVTEST00001
    cvc-print --cvc is.cvcert --cvc-dir trust 2>/dev/null | grep -q "certificate verified"
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

compare() { # label algorithm key-size cvca-certificate ec|rsa scheme
    : >"$WORK/k.times"; : >"$WORK/o.times"
    i=0
    while [ $i -lt "$REPETITIONS" ]; do
        start=$(now); kestrum_run "$2" "$3" "$4"; echo $(( ($(now) - start) / 1000000 )) >>"$WORK/k.times"
        start=$(now); openpace_run "$5" "$6"; echo $(( ($(now) - start) / 1000000 )) >>"$WORK/o.times"
        i=$((i + 1))
    done
    k=$(median <"$WORK/k.times"); o=$(median <"$WORK/o.times")
    printf '%-34s kestrum-cli %6s ms   OpenPACE %6s ms   ratio %s\n' "$1" "$k" "$o" \
        "$(awk -v k="$k" -v o="$o" 'BEGIN { printf "%.2f", k / o }')"
}

echo "== 1. median of $REPETITIONS runs: issue CVCA, DV, IS; print all three; verify the chain"
compare "ECDSA SHA-256 brainpoolP256r1" "ECDSA SHA-256" "Brainpool P256R1" CVCA.cvcert ec ECDSA_SHA_256
compare "RSA v1.5 SHA-256 2048 bits" "RSA v1.5 SHA-256" 2048 CVCA_RSA2048.cvcert rsa RSA_v1_5_SHA_256

if [ ! -x "$LIBEAC_BENCH" ]; then
    echo "no $LIBEAC_BENCH (needs libeac-dev when configuring): comparisons 2 and 3 skipped"
    exit 0
fi

# Median time per iteration in microseconds of one benchmark in bench_libeac's CSV output;
# a single repetition has no median row, only the run itself.
per_iteration() { # csv name
    awk -F, -v median="\"$2_median\"" -v run="\"$2\"" '$1 == median || $1 == run { time = $4 } END { print time }' "$1"
}

echo "== 2. decode and verify a DV certificate in process, median of $REPETITIONS repetitions"
"$LIBEAC_BENCH" --benchmark_repetitions="$REPETITIONS" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null >"$WORK/libeac.csv"
for family in ecdsa rsa2048; do
    k=$(per_iteration "$WORK/libeac.csv" "KestrumDecodeAndVerifyDv/$family")
    o=$(per_iteration "$WORK/libeac.csv" "LibeacDecodeAndVerifyDv/$family")
    printf '%-34s Kestrum %8.1f us   libeac %8.1f us   rate ratio %s\n' "$family" "$k" "$o" \
        "$(awk -v k="$k" -v o="$o" 'BEGIN { printf "%.2f", o / k }')"
done

echo "== 3. $FOLDER_SIZE IS certificates under one DV (ECDSA SHA-256 brainpoolP256r1)"
folder=$WORK/folder; mkdir "$folder"
"$LIBEAC_BENCH" --write-folder "$folder" "$FOLDER_SIZE"
mkdir "$WORK/trust"; mv "$folder/DECVCA00001" "$folder/DEDV000001" "$WORK/trust/"
start=$(now)
for certificate in "$folder"/*.cvcert; do
    cvc-print --cvc "$certificate" --cvc-dir "$WORK/trust" 2>/dev/null | grep -q "certificate verified"
done
o=$(( ($(now) - start) / 1000000 ))
cp "$WORK/trust/DECVCA00001" "$folder/DECVCA00001.cvcert"; cp "$WORK/trust/DEDV000001" "$folder/DEDV000001.cvcert"
start=$(now)
"$CLI" verify --dir "$folder" "$folder"/DEIS*.cvcert >"$WORK/verify.out" || true
k=$(( ($(now) - start) / 1000000 ))
valid=$(grep -c "^chain valid" "$WORK/verify.out")
printf 'cvc-print per certificate %8s ms   kestrum-cli verify --dir %s ms (%s chains valid)   ratio %s\n' \
    "$o" "$k" "$valid" "$(awk -v k="$k" -v o="$o" 'BEGIN { printf "%.1f", o / k }')"

echo "== 4. raw limits: openssl speed"
openssl speed -seconds 2 ecdsabrp256r1 rsa2048 2>/dev/null | grep -E "sign/s|bits"

#pragma once

#include <cstddef>
#include <string>

#include "codec/CVCert.h"
#include "errors/Fault.h"

// What a holder reference may hold: at most 16 characters, no control character (C0, DEL,
// C1). Its parts: a country of 2 characters, a mnemonic of 1 to 9 characters, a sequence
// number of 1 to 5 characters. Texts are UTF-8; a byte that is no part of a UTF-8 sequence
// counts as one ISO 8859-1 character.

constexpr std::size_t MaxHolderReferenceChars = 16;
constexpr std::size_t MaxMnemonicChars = 9;
constexpr std::size_t MaxSequenceChars = 5;

// Whether a holder reference holds a control character, which none may hold: it would break
// lines or steer a terminal wherever the reference is shown.
bool HoldsControlCharacter(const std::string& reference);
// Whether the certificate's CHR or CAR holds one.
bool ReferencesHoldControlCharacter(const CCVCert& certificate);
// Why a whole holder reference cannot be issued ("the holder reference ... is longer than
// 16 characters"); nothing when it can.
Fault HolderReferenceFault(const std::string& reference);
// Why the parts cannot make a holder reference; maxMnemonic: 9, or 10 on the CVCA page
// (where the whole still stays within 16 characters). Nothing when they can.
Fault HolderPartsFault(const std::string& country, const std::string& mnemonic, const std::string& sequence,
                       std::size_t maxMnemonic = MaxMnemonicChars);

/*
 * Copies a page's fields into a draft and back; the two functions mirror each other, so a field
 * added to one must go into the other too or its value is lost.
 */
#include "issuing/PageDrafts.h"

PageDraft MakeDraft(const DraftFields& fields)
{
    PageDraft draft;
    draft.Kept = true;
    draft.Algorithm = fields.algorithm;
    draft.KeySize = fields.keySize;
    draft.EffectiveDate = fields.effectiveDate;
    draft.ExpiryDate = fields.expiryDate;
    draft.AccessDG3 = fields.accessDG3;
    draft.AccessDG4 = fields.accessDG4;
    draft.CountryCode = fields.country;
    draft.MnemonicKey = fields.mnemonic;
    draft.SerialNumber = fields.serial;
    draft.SerialDigits = fields.serialDigits;
    draft.KeyToken = fields.keyToken;
    return draft;
}

// Assigns through the members of a const DraftFields, so these must refer to the page's own
// variables. Kept is not looked at here.
void TakeDraft(const PageDraft& draft, const DraftFields& fields)
{
    fields.algorithm = draft.Algorithm;
    fields.keySize = draft.KeySize;
    fields.effectiveDate = draft.EffectiveDate;
    fields.expiryDate = draft.ExpiryDate;
    fields.accessDG3 = draft.AccessDG3;
    fields.accessDG4 = draft.AccessDG4;
    fields.country = draft.CountryCode;
    fields.mnemonic = draft.MnemonicKey;
    fields.serial = draft.SerialNumber;
    fields.serialDigits = draft.SerialDigits;
    fields.keyToken = draft.KeyToken;
}

/*
 * Copies the page fields into a draft and back, field by field, so a field added to one function
 * belongs in the other as well.
 */
#include "issuing/pages/PageDrafts.h"

#include "keys/Pkcs11Uri.h"

PageDraft MakeDraft(const DraftFields& fields)
{
    PageDraft draft;
    draft.Kept = true;
    draft.Algorithm = fields.algorithm;
    draft.KeySize = fields.keySize;
    draft.EffectiveDate = fields.effectiveDate;
    draft.ExpiryDate = fields.expiryDate;
    draft.Type = fields.type;
    // The rights are stored under their terminal type; TakeDraft asks for them with draft.Type, so
    // both have to use the same type.
    draft.Set(fields.type, fields.rights);
    draft.CountryCode = fields.country;
    draft.MnemonicKey = fields.mnemonic;
    draft.SerialNumber = fields.serial;
    draft.SerialDigits = fields.serialDigits;
    // Drafts are kept in the settings file, where no PIN may go.
    draft.KeyToken = Pkcs11UriHoldsPin(fields.keyToken) ? std::string() : fields.keyToken;
    return draft;
}

void TakeDraft(const PageDraft& draft, const DraftFields& fields)
{
    fields.algorithm = draft.Algorithm;
    fields.keySize = draft.KeySize;
    fields.effectiveDate = draft.EffectiveDate;
    fields.expiryDate = draft.ExpiryDate;
    fields.type = draft.Type;
    fields.rights = draft.Get(draft.Type);
    fields.country = draft.CountryCode;
    fields.mnemonic = draft.MnemonicKey;
    fields.serial = draft.SerialNumber;
    fields.serialDigits = draft.SerialDigits;
    // A token URI with a PIN was left out of the draft, so taking it back empties the field.
    fields.keyToken = draft.KeyToken;
}

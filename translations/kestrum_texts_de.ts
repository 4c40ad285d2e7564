<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Kestrum</name>
    <message>
        <source>An operation in %1 did not finish; the next command that writes there finishes it. Nothing was read.</source>
        <translation>Ein Vorgang in %1 wurde nicht abgeschlossen; der nächste Befehl, der dort schreibt, schließt ihn ab. Es wurde nichts gelesen.</translation>
    </message>
    <message>
        <source>Another operation changed the folder %1 while this one waited for an answer; nothing was written. Please run the operation again.</source>
        <translation>Ein anderer Vorgang hat den Ordner %1 geändert, während dieser auf eine Antwort wartete; es wurde nichts geschrieben. Bitte führen Sie den Vorgang erneut aus.</translation>
    </message>
    <message>
        <source>the issuer&apos;s EC key has no domain parameters</source>
        <translation>der EC-Schlüssel des Ausstellers hat keine Domänenparameter</translation>
    </message>
    <message>
        <source>the private key file cannot be read: %1</source>
        <translation>die Datei des privaten Schlüssels kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>cannot read the file (%1)</source>
        <translation>die Datei kann nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>cannot read the issuer file (%1)</source>
        <translation>die Ausstellerdatei kann nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>issuer %1: %2</source>
        <translation>Aussteller %1: %2</translation>
    </message>
    <message>
        <source>the effective date %1 is not before the expiry %2</source>
        <translation>das Gültigkeitsdatum %1 liegt nicht vor dem Ablaufdatum %2</translation>
    </message>
    <message>
        <source>the effective date %1 is before the issuer&apos;s effective date %2</source>
        <translation>das Gültigkeitsdatum %1 liegt vor dem Gültigkeitsdatum %2 des Ausstellers</translation>
    </message>
    <message>
        <source>the effective date %1 is after the issuer&apos;s expiry %2</source>
        <translation>das Gültigkeitsdatum %1 liegt nach dem Ablaufdatum %2 des Ausstellers</translation>
    </message>
    <message>
        <source>the validity exceeds the issuer&apos;s: expiry %1 after %2</source>
        <translation>die Gültigkeit überschreitet die des Ausstellers: Ablauf %1 nach %2</translation>
    </message>
    <message>
        <source>the role is unknown</source>
        <translation>die Rolle ist unbekannt</translation>
    </message>
    <message>
        <source>the chain does not begin with a CVCA certificate</source>
        <translation>die Kette beginnt nicht mit einem CVCA-Zertifikat</translation>
    </message>
    <message>
        <source>the first certificate is not self-signed (CAR %1)</source>
        <translation>das erste Zertifikat ist nicht selbst signiert (CAR %1)</translation>
    </message>
    <message>
        <source>the DV names itself as its issuer (CHR and CAR %1)</source>
        <translation>der DV nennt sich selbst als Aussteller (CHR und CAR %1)</translation>
    </message>
    <message>
        <source>the role %1 cannot follow the role %2</source>
        <translation>die Rolle %1 kann nicht auf die Rolle %2 folgen</translation>
    </message>
    <message>
        <source>the CAR %1 is not the issuer&apos;s CHR %2</source>
        <translation>die CAR %1 ist nicht die CHR %2 des Ausstellers</translation>
    </message>
    <message>
        <source>not yet valid at %1: effective from %2</source>
        <translation>am %1 noch nicht gültig: gültig ab %2</translation>
    </message>
    <message>
        <source>expired at %1: valid until %2</source>
        <translation>am %1 abgelaufen: gültig bis %2</translation>
    </message>
    <message>
        <source>the signature cannot be checked: no domain parameters for the issuer&apos;s key</source>
        <translation>die Signatur kann nicht geprüft werden: keine Domänenparameter für den Schlüssel des Ausstellers</translation>
    </message>
    <message>
        <source>the signature does not verify</source>
        <translation>die Signatur ist ungültig</translation>
    </message>
    <message>
        <source>the signature cannot be checked: %1</source>
        <translation>die Signatur kann nicht geprüft werden: %1</translation>
    </message>
    <message>
        <source>no certificate with the CHR %1 in %2</source>
        <translation>kein Zertifikat mit der CHR %1 in %2</translation>
    </message>
    <message>
        <source>cannot be decoded: %1</source>
        <translation>kann nicht dekodiert werden: %1</translation>
    </message>
    <message>
        <source>the public key is unusable: %1</source>
        <translation>der öffentliche Schlüssel ist unbrauchbar: %1</translation>
    </message>
    <message>
        <source>the public point does not lie on the issuer&apos;s curve</source>
        <translation>der öffentliche Punkt liegt nicht auf der Kurve des Ausstellers</translation>
    </message>
    <message>
        <source>Please enter no more than %1 characters for the %2.</source>
        <translation>Bitte geben Sie für %2 höchstens %1 Zeichen ein.</translation>
    </message>
    <message>
        <source>Please enter a positive integer.</source>
        <translation>Bitte geben Sie eine positive ganze Zahl ein.</translation>
    </message>
    <message>
        <source>Please enter an integer between %1 and %2.</source>
        <translation>Bitte geben Sie eine ganze Zahl zwischen %1 und %2 ein.</translation>
    </message>
    <message>
        <source>the %1 is empty</source>
        <translation>%1 ist leer</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <source>the %1 has %2 characters, not %3</source>
        <translation>%1 hat %2 Zeichen, nicht %3</translation>
    </message>
    <message>
        <source>the holder reference holds a control character</source>
        <translation>die Inhaberreferenz enthält ein Steuerzeichen</translation>
    </message>
    <message>
        <source>the holder reference &quot;%1&quot; is longer than %2 characters</source>
        <translation>die Inhaberreferenz „%1“ ist länger als %2 Zeichen</translation>
    </message>
    <message>
        <source>the certificate of %1 has the role %2, not %3</source>
        <translation>das Zertifikat von %1 hat die Rolle %2, nicht %3</translation>
    </message>
    <message>
        <source>the certificate of %1 is of the terminal type %2, not %3 as the hierarchy</source>
        <translation>das Zertifikat von %1 hat den Terminaltyp %2, nicht %3 wie die Hierarchie</translation>
    </message>
    <message>
        <source>the link certificate continues %1, whose certificate is not known here</source>
        <translation>das Link-Zertifikat setzt %1 fort, dessen Zertifikat hier nicht bekannt ist</translation>
    </message>
    <message>
        <source>the link certificate continues %1, but %2</source>
        <translation>das Link-Zertifikat setzt %1 fort, aber %2</translation>
    </message>
    <message>
        <source>the issuer&apos;s certificate %1 is missing</source>
        <translation>das Zertifikat des Ausstellers %1 fehlt</translation>
    </message>
    <message>
        <source>the issuer&apos;s certificate cannot be read (%1)</source>
        <translation>das Zertifikat des Ausstellers kann nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>the issuer&apos;s certificate %1 is no certificate (%2)</source>
        <translation>das Zertifikat des Ausstellers %1 ist kein Zertifikat (%2)</translation>
    </message>
    <message>
        <source>the link certificate continues %1, not the current trust point %2</source>
        <translation>das Link-Zertifikat setzt %1 fort, nicht den aktuellen Vertrauensanker %2</translation>
    </message>
    <message>
        <source>the link certificate does not verify with the trust point %1</source>
        <translation>das Link-Zertifikat lässt sich mit dem Vertrauensanker %1 nicht prüfen</translation>
    </message>
    <message>
        <source>the certificate of %1 does not verify with its issuer %2</source>
        <translation>das Zertifikat von %1 lässt sich mit seinem Aussteller %2 nicht prüfen</translation>
    </message>
    <message>
        <source>the key %1 belongs to the %2 certificate %3, not to this role</source>
        <translation>der Schlüssel %1 gehört zum %2-Zertifikat %3, nicht zu dieser Rolle</translation>
    </message>
    <message>
        <source>the CHR holds a control character</source>
        <translation>die CHR enthält ein Steuerzeichen</translation>
    </message>
    <message>
        <source>the CAR holds a control character</source>
        <translation>die CAR enthält ein Steuerzeichen</translation>
    </message>
    <message>
        <source>a holder reference holds a control character</source>
        <translation>eine Inhaberreferenz enthält ein Steuerzeichen</translation>
    </message>
    <message>
        <source>the certificate of %1 does not verify with its own key</source>
        <translation>das Zertifikat von %1 lässt sich mit seinem eigenen Schlüssel nicht prüfen</translation>
    </message>
    <message>
        <source>no certificate of its issuer %1 is in the folder or the register</source>
        <translation>kein Zertifikat seines Ausstellers %1 liegt im Ordner oder im Register</translation>
    </message>
    <message>
        <source>The settings could not be read.</source>
        <translation>Die Einstellungen konnten nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The journal of an unfinished operation cannot be used.</source>
        <translation>Das Journal eines unvollendeten Vorgangs kann nicht verwendet werden.</translation>
    </message>
    <message>
        <source>Nothing runs here until it is moved: check what it names, then move it out of the folder.</source>
        <translation>Bis es verschoben ist, läuft hier nichts: Prüfen Sie, was es nennt, und verschieben Sie es dann aus dem Ordner.</translation>
    </message>
    <message>
        <source>The unfinished operation could not be finished.</source>
        <translation>Der unvollendete Vorgang konnte nicht abgeschlossen werden.</translation>
    </message>
    <message>
        <source>The register could not be read.</source>
        <translation>Das Register konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The register could not be written.</source>
        <translation>Das Register konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The settings could not be saved to %1.</source>
        <translation>Die Einstellungen konnten nicht in %1 gespeichert werden.</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1 am %2</translation>
    </message>
    <message>
        <source>The holder reference %1 was issued before:</source>
        <translation>Die Inhaberreferenz %1 wurde schon ausgestellt:</translation>
    </message>
    <message>
        <source>Issue another certificate for it?</source>
        <translation>Ein weiteres Zertifikat für sie ausstellen?</translation>
    </message>
    <message>
        <source>Holder reference issued before</source>
        <translation>Inhaberreferenz schon ausgestellt</translation>
    </message>
    <message>
        <source>The new key %1 is left on its token: %2 Remove it, for example with p11tool --login --delete "%1".</source>
        <translation>Der neue Schlüssel %1 bleibt auf seinem Token: %2 Entfernen Sie ihn, zum Beispiel mit p11tool --login --delete "%1".</translation>
    </message>
    <message>
        <source>The files could not be written.</source>
        <translation>Die Dateien konnten nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The files could not be written: the disk is full.</source>
        <translation>Die Dateien konnten nicht geschrieben werden: der Datenträger ist voll.</translation>
    </message>
    <message>
        <source>The files could not be written: the disk quota is used up.</source>
        <translation>Die Dateien konnten nicht geschrieben werden: das Kontingent des Datenträgers ist ausgeschöpft.</translation>
    </message>
    <message>
        <source>The files could not be written: the file is too large.</source>
        <translation>Die Dateien konnten nicht geschrieben werden: die Datei ist zu groß.</translation>
    </message>
    <message>
        <source>the key %1 does not belong to %2</source>
        <translation>der Schlüssel %1 gehört nicht zu %2</translation>
    </message>
    <message>
        <source>no private key file is known</source>
        <translation>keine Datei mit privatem Schlüssel ist bekannt</translation>
    </message>
    <message>
        <source>the file %1 is no readable RSA or EC private key</source>
        <translation>die Datei %1 ist kein lesbarer privater RSA- oder EC-Schlüssel</translation>
    </message>
    <message>
        <source>the token gives no readable public key for %1</source>
        <translation>das Token liefert keinen lesbaren öffentlichen Schlüssel für %1</translation>
    </message>
    <message>
        <source>the request&apos;s key uses %1, the trust point&apos;s key %2</source>
        <translation>der Schlüssel des Antrags verwendet %1, der des Vertrauensankers %2</translation>
    </message>
    <message>
        <source>the request&apos;s key does not lie on the trust point&apos;s curve %1</source>
        <translation>der Schlüssel des Antrags liegt nicht auf der Kurve %1 des Vertrauensankers</translation>
    </message>
    <message>
        <source>the request&apos;s key lies on %1, the trust point&apos;s key on %2</source>
        <translation>der Schlüssel des Antrags liegt auf %1, der des Vertrauensankers auf %2</translation>
    </message>
    <message>
        <source>the holder reference %1 is that of an issuer in this hierarchy</source>
        <translation>die Inhaberreferenz %1 gehört einem Aussteller dieser Hierarchie</translation>
    </message>
    <message>
        <source>the right %1 (%2) is not held by the issuer</source>
        <translation>der Aussteller hat das Recht %1 (%2) nicht</translation>
    </message>
    <message>
        <source>the terminal type %1 is not the issuer&apos;s %2</source>
        <translation>der Terminaltyp %1 ist nicht der des Ausstellers (%2)</translation>
    </message>
    <message>
        <source>the terms of usage %1 are no .txt, .html or .pdf file</source>
        <translation>die Nutzungsbedingungen %1 sind keine .txt-, .html- oder .pdf-Datei</translation>
    </message>
    <message>
        <source>the certificate cannot be read: %1</source>
        <translation>das Zertifikat kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>the certificate %1 cannot be decoded: %2</source>
        <translation>das Zertifikat %1 kann nicht decodiert werden: %2</translation>
    </message>
    <message>
        <source>the %1 %2 cannot be read: %3</source>
        <translation>%1 %2 kann nicht gelesen werden: %3</translation>
    </message>
    <message>
        <source>the certificate description needs its terms of usage (a .txt, .html or .pdf file)</source>
        <translation>die Zertifikatsbeschreibung braucht ihre Nutzungsbedingungen (eine .txt-, .html- oder .pdf-Datei)</translation>
    </message>
    <message>
        <source>the certificate description needs the names of the issuer and the subject</source>
        <translation>die Zertifikatsbeschreibung braucht die Namen des Ausstellers und des Inhabers</translation>
    </message>
    <message>
        <source>a terminal sector names at most two sector public keys</source>
        <translation>ein Terminalsektor nennt höchstens zwei öffentliche Sektorschlüssel</translation>
    </message>
    <message>
        <source>the issuer name</source>
        <translation>der Name des Ausstellers</translation>
    </message>
    <message>
        <source>the issuer URL</source>
        <translation>die URL des Ausstellers</translation>
    </message>
    <message>
        <source>the subject name</source>
        <translation>der Name des Inhabers</translation>
    </message>
    <message>
        <source>the subject URL</source>
        <translation>die URL des Inhabers</translation>
    </message>
    <message>
        <source>the terms of usage file %1</source>
        <translation>die Datei der Nutzungsbedingungen %1</translation>
    </message>
    <message>
        <source>%1 is no UTF-8 text: the byte at offset %3 begins no UTF-8 character</source>
        <translation>%1 ist kein UTF-8-Text: das Byte an Position %3 beginnt kein UTF-8-Zeichen</translation>
    </message>
    <message>
        <source>%1 holds the control or direction character %2 at character %3</source>
        <translation>%1 enthält an Zeichenposition %3 das Steuer- oder Richtungszeichen %2</translation>
    </message>
    <message>
        <source>%1 holds %2 at character %3, which no %4 can hold</source>
        <translation>%1 enthält an Zeichenposition %3 das Zeichen %2, das kein %4 aufnehmen kann</translation>
    </message>
    <message>
        <source>%1 is no PDF file: it does not begin with %PDF-</source>
        <translation>%1 ist keine PDF-Datei: sie beginnt nicht mit %PDF-</translation>
    </message>
    <message>
        <source>the sector public key %1 is an %2 key, not one of the algorithm %3</source>
        <translation>der öffentliche Sektorschlüssel %1 ist ein %2-Schlüssel, keiner des Algorithmus %3</translation>
    </message>
    <message>
        <source>the sector public key %1 is no public key (a SubjectPublicKeyInfo, or a public key data object with domain parameters)</source>
        <translation>der öffentliche Sektorschlüssel %1 ist kein öffentlicher Schlüssel (eine SubjectPublicKeyInfo oder ein Public-Key-Datenobjekt mit Domainparametern)</translation>
    </message>
    <message>
        <source>the sector public keys %1 and %2 are the same key</source>
        <translation>die öffentlichen Sektorschlüssel %1 und %2 sind derselbe Schlüssel</translation>
    </message>
    <message>
        <source>no key pair could be made on the curve %1</source>
        <translation>auf der Kurve %1 konnte kein Schlüsselpaar erzeugt werden</translation>
    </message>
    <message>
        <source>the new certificate does not verify with its issuer&apos;s certificate</source>
        <translation>das neue Zertifikat lässt sich mit dem Zertifikat seines Ausstellers nicht prüfen</translation>
    </message>
    <message>
        <source>the new certificate&apos;s public point does not lie on its issuer&apos;s curve</source>
        <translation>der öffentliche Punkt des neuen Zertifikats liegt nicht auf der Kurve seines Ausstellers</translation>
    </message>
    <message>
        <source>Inner Sign::%1</source>
        <translation>Innere Signatur: %1</translation>
    </message>
    <message>
        <source>Outer Sign::%1</source>
        <translation>Äußere Signatur: %1</translation>
    </message>
    <message>
        <source>Cert: %1</source>
        <translation>Zertifikat: %1</translation>
    </message>
    <message>
        <source>Generate certificate</source>
        <translation>Zertifikat erzeugen</translation>
    </message>
    <message>
        <source>Kestrum</source>
        <translation>Kestrum</translation>
    </message>
    <message>
        <source>The certificates effective date (%s) must be BEFORE the expiration date (%s)</source>
        <translation>Das Gültigkeitsdatum des Zertifikats (%s) muss VOR dem Ablaufdatum (%s) liegen</translation>
    </message>
    <message>
        <source>Since the year is encoded in two digits, it must be beyond the year 1999</source>
        <translation>Da das Jahr zweistellig kodiert wird, muss es nach dem Jahr 1999 liegen</translation>
    </message>
    <message>
        <source>The effective date of the link certificate (%s) must be before the expiration date (%s) of the CVCA certificate</source>
        <translation>Das Gültigkeitsdatum des Link-Zertifikats (%s) muss vor dem Ablaufdatum (%s) des CVCA-Zertifikats liegen</translation>
    </message>
    <message>
        <source>The effective date of the link certificate (%s) must be after the effective date (%s) of the CVCA certificate</source>
        <translation>Das Gültigkeitsdatum des Link-Zertifikats (%s) muss nach dem Gültigkeitsdatum (%s) des CVCA-Zertifikats liegen</translation>
    </message>
    <message>
        <source>The expiration date (%s) of the DV certificate exceeds the expiration date (%s) of the CVCA certificate.</source>
        <translation>Das Ablaufdatum (%s) des DV-Zertifikats liegt nach dem Ablaufdatum (%s) des CVCA-Zertifikats.</translation>
    </message>
    <message>
        <source>The effective date of the DV certificate (%s) must be before the expiration date (%s) of the CVCA certificate</source>
        <translation>Das Gültigkeitsdatum des DV-Zertifikats (%s) muss vor dem Ablaufdatum (%s) des CVCA-Zertifikats liegen</translation>
    </message>
    <message>
        <source>The effective date of the DV certificate (%s) must be after the effective date (%s) of the CVCA certificate</source>
        <translation>Das Gültigkeitsdatum des DV-Zertifikats (%s) muss nach dem Gültigkeitsdatum (%s) des CVCA-Zertifikats liegen</translation>
    </message>
    <message>
        <source>The expiration date (%s) of the IS certificate exceeds the expiration date (%s) of the DV certificate.</source>
        <translation>Das Ablaufdatum (%s) des IS-Zertifikats liegt nach dem Ablaufdatum (%s) des DV-Zertifikats.</translation>
    </message>
    <message>
        <source>The effective date of the IS certificate (%s) must be before the expiration date (%s) of the DV certificate</source>
        <translation>Das Gültigkeitsdatum des IS-Zertifikats (%s) muss vor dem Ablaufdatum (%s) des DV-Zertifikats liegen</translation>
    </message>
    <message>
        <source>The effective date of the IS certificate (%s) must be after the effective date (%s) of the DV certificate</source>
        <translation>Das Gültigkeitsdatum des IS-Zertifikats (%s) muss nach dem Gültigkeitsdatum (%s) des DV-Zertifikats liegen</translation>
    </message>
    <message>
        <source>You have to import or generate a private CVCA key before you can generate DV or Link certificates</source>
        <translation>Sie müssen einen privaten CVCA-Schlüssel importieren oder erzeugen, bevor Sie DV- oder Link-Zertifikate erzeugen können</translation>
    </message>
    <message>
        <source>Could not generate the DV private key and certificate. Please check the certificate parameter.</source>
        <translation>Der private DV-Schlüssel und das Zertifikat konnten nicht erzeugt werden. Bitte prüfen Sie die Zertifikatsparameter.</translation>
    </message>
    <message>
        <source>Could not generate a CVCA private key and the link certificate. Please check the CVCA parameter.</source>
        <translation>Ein privater CVCA-Schlüssel und das Link-Zertifikat konnten nicht erzeugt werden. Bitte prüfen Sie die CVCA-Parameter.</translation>
    </message>
    <message>
        <source>Could not generate a CVCA private key and certificate. Please check the CVCA parameter.</source>
        <translation>Ein privater CVCA-Schlüssel und das Zertifikat konnten nicht erzeugt werden. Bitte prüfen Sie die CVCA-Parameter.</translation>
    </message>
    <message>
        <source>Could not generate an IS private key and certificate. Please check the certificate parameter.</source>
        <translation>Ein privater IS-Schlüssel und das Zertifikat konnten nicht erzeugt werden. Bitte prüfen Sie die Zertifikatsparameter.</translation>
    </message>
    <message>
        <source>Can not load the file.</source>
        <translation>Die Datei kann nicht geladen werden.</translation>
    </message>
    <message>
        <source>The key type of Trustpoint doesn&apos;t match with the key of the request</source>
        <translation>Der Schlüsseltyp des Vertrauensankers passt nicht zum Schlüssel des Antrags</translation>
    </message>
    <message>
        <source>Shall the certificate to be generated for this request?</source>
        <translation>Soll das Zertifikat für diesen Antrag erzeugt werden?</translation>
    </message>
    <message>
        <source>CV Cert (*.cvcert)|*.cvcert||</source>
        <translation>CV-Zertifikat (*.cvcert)|*.cvcert||</translation>
    </message>
    <message>
        <source>CV Cert (*.cvcert)|*.cvcert|all (*.*)|*.*||</source>
        <translation>CV-Zertifikat (*.cvcert)|*.cvcert|alle (*.*)|*.*||</translation>
    </message>
    <message>
        <source>pkcs8 (*.pkcs8)|*.pkcs8|all (*.*)|*.*||</source>
        <translation>pkcs8 (*.pkcs8)|*.pkcs8|alle (*.*)|*.*||</translation>
    </message>
    <message>
        <source>CV Cert, requests and keys (*.cvcert;*.pkcs8;*.pub)|*.cvcert;*.pkcs8;*.pub|all (*.*)|*.*||</source>
        <translation>CV-Zertifikate, Anträge und Schlüssel (*.cvcert;*.pkcs8;*.pub)|*.cvcert;*.pkcs8;*.pub|alle (*.*)|*.*||</translation>
    </message>
    <message>
        <source>CV Request (*_Req.cvcert)|*_Req.cvcert|CV Cert (*.cvcert)|*.cvcert|all (*.*)|*.*||</source>
        <translation>CV-Antrag (*_Req.cvcert)|*_Req.cvcert|CV-Zertifikat (*.cvcert)|*.cvcert|alle (*.*)|*.*||</translation>
    </message>
    <message>
        <source>Save the CVCA certificate and key as</source>
        <translation>CVCA-Zertifikat und Schlüssel speichern unter</translation>
    </message>
    <message>
        <source>Open a CVCA certificate</source>
        <translation>CVCA-Zertifikat öffnen</translation>
    </message>
    <message>
        <source>Open the CVCA private key</source>
        <translation>Privaten CVCA-Schlüssel öffnen</translation>
    </message>
    <message>
        <source>Save the link certificate and the new CVCA key as</source>
        <translation>Link-Zertifikat und neuen CVCA-Schlüssel speichern unter</translation>
    </message>
    <message>
        <source>Save the DV certificate and key as</source>
        <translation>DV-Zertifikat und Schlüssel speichern unter</translation>
    </message>
    <message>
        <source>Save the DV request and key as</source>
        <translation>DV-Antrag und Schlüssel speichern unter</translation>
    </message>
    <message>
        <source>Open a DV certificate</source>
        <translation>DV-Zertifikat öffnen</translation>
    </message>
    <message>
        <source>Open the DV private key</source>
        <translation>Privaten DV-Schlüssel öffnen</translation>
    </message>
    <message>
        <source>Open a DV request</source>
        <translation>DV-Antrag öffnen</translation>
    </message>
    <message>
        <source>Save the DV certificate for the request as</source>
        <translation>DV-Zertifikat für den Antrag speichern unter</translation>
    </message>
    <message>
        <source>Save the IS certificate and key as</source>
        <translation>IS-Zertifikat und Schlüssel speichern unter</translation>
    </message>
    <message>
        <source>Save the IS request and key as</source>
        <translation>IS-Antrag und Schlüssel speichern unter</translation>
    </message>
    <message>
        <source>Open an IS certificate</source>
        <translation>IS-Zertifikat öffnen</translation>
    </message>
    <message>
        <source>Open the IS private key</source>
        <translation>Privaten IS-Schlüssel öffnen</translation>
    </message>
    <message>
        <source>Open an IS request</source>
        <translation>IS-Antrag öffnen</translation>
    </message>
    <message>
        <source>Save the IS certificate for the request as</source>
        <translation>IS-Zertifikat für den Antrag speichern unter</translation>
    </message>
    <message>
        <source>Open a certificate or request</source>
        <translation>Zertifikat oder Antrag öffnen</translation>
    </message>
    <message>
        <source>Open previous DV certificate</source>
        <translation>Vorheriges DV-Zertifikat öffnen</translation>
    </message>
    <message>
        <source>Open previous IS certificate</source>
        <translation>Vorheriges IS-Zertifikat öffnen</translation>
    </message>
    <message>
        <source>No CVCA yet: generate or import one on the CVCA page</source>
        <translation>Noch keine CVCA: auf der Seite CVCA erzeugen oder importieren</translation>
    </message>
    <message>
        <source>No DV yet: generate or import one on the DV page</source>
        <translation>Noch kein DV: auf der Seite DV-Zertifikate erzeugen oder importieren</translation>
    </message>
    <message>
        <source>IS (Inspection System)</source>
        <translation>IS (Inspektionssystem)</translation>
    </message>
    <message>
        <source>AT (Authentication Terminal)</source>
        <translation>AT (Authentisierungsterminal)</translation>
    </message>
    <message>
        <source>ST (Signature Terminal)</source>
        <translation>ST (Signaturterminal)</translation>
    </message>
    <message>
        <source>the right to read data group 3 is not held by the issuer</source>
        <translation>der Aussteller hat nicht das Recht, Datengruppe 3 zu lesen</translation>
    </message>
    <message>
        <source>the right to read data group 4 is not held by the issuer</source>
        <translation>der Aussteller hat nicht das Recht, Datengruppe 4 zu lesen</translation>
    </message>
    <message>
        <source>country code</source>
        <translation>der Ländercode</translation>
    </message>
    <message>
        <source>mnemonic</source>
        <translation>die Kennung</translation>
    </message>
    <message>
        <source>sequence number</source>
        <translation>die Folgenummer</translation>
    </message>
    <message>
        <source>terms of usage</source>
        <translation>die Nutzungsbedingungen</translation>
    </message>
    <message>
        <source>sector public key</source>
        <translation>der öffentliche Sektorschlüssel</translation>
    </message>
    <message>
        <source>VALID</source>
        <translation>GÜLTIG</translation>
    </message>
    <message>
        <source>INVALID</source>
        <translation>UNGÜLTIG</translation>
    </message>
    <message>
        <source>NOT CHECKED</source>
        <translation>NICHT GEPRÜFT</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>k. A.</translation>
    </message>
    <message>
        <source>not yet valid</source>
        <translation>noch nicht gültig</translation>
    </message>
    <message>
        <source>expired</source>
        <translation>abgelaufen</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>DV (domestic)</source>
        <translation>DV (inländisch)</translation>
    </message>
    <message>
        <source>DV (foreign)</source>
        <translation>DV (ausländisch)</translation>
    </message>
    <message>
        <source>Read DG 3 (Fingerprint)</source>
        <translation>DG 3 lesen (Fingerabdruck)</translation>
    </message>
    <message>
        <source>Read DG 4 (Iris)</source>
        <translation>DG 4 lesen (Iris)</translation>
    </message>
    <message>
        <source>Reserved bit 2</source>
        <translation>Reserviertes Bit 2</translation>
    </message>
    <message>
        <source>Reserved bit 3</source>
        <translation>Reserviertes Bit 3</translation>
    </message>
    <message>
        <source>Reserved bit 4</source>
        <translation>Reserviertes Bit 4</translation>
    </message>
    <message>
        <source>Read access to the eID application (deprecated)</source>
        <translation>Lesezugriff auf die eID-Anwendung (veraltet)</translation>
    </message>
    <message>
        <source>Age verification</source>
        <translation>Altersverifikation</translation>
    </message>
    <message>
        <source>Community ID verification</source>
        <translation>Wohnortbestätigung</translation>
    </message>
    <message>
        <source>Restricted identification</source>
        <translation>Pseudonym (Restricted Identification)</translation>
    </message>
    <message>
        <source>Privileged terminal</source>
        <translation>Privilegiertes Terminal</translation>
    </message>
    <message>
        <source>CAN allowed</source>
        <translation>CAN erlaubt</translation>
    </message>
    <message>
        <source>PIN management</source>
        <translation>PIN-Verwaltung</translation>
    </message>
    <message>
        <source>Install certificate</source>
        <translation>Zertifikat installieren</translation>
    </message>
    <message>
        <source>Install qualified certificate</source>
        <translation>Qualifiziertes Zertifikat installieren</translation>
    </message>
    <message>
        <source>Read DG 1 (Document Type)</source>
        <translation>DG 1 lesen (Dokumententyp)</translation>
    </message>
    <message>
        <source>Read DG 2 (Issuing State)</source>
        <translation>DG 2 lesen (Ausstellender Staat)</translation>
    </message>
    <message>
        <source>Read DG 3 (Date of Expiry)</source>
        <translation>DG 3 lesen (Ablaufdatum)</translation>
    </message>
    <message>
        <source>Read DG 4 (Given Names)</source>
        <translation>DG 4 lesen (Vornamen)</translation>
    </message>
    <message>
        <source>Read DG 5 (Family Names)</source>
        <translation>DG 5 lesen (Familienname)</translation>
    </message>
    <message>
        <source>Read DG 6 (Religious/Artistic Name)</source>
        <translation>DG 6 lesen (Ordens-/Künstlername)</translation>
    </message>
    <message>
        <source>Read DG 7 (Academic Title)</source>
        <translation>DG 7 lesen (Doktorgrad)</translation>
    </message>
    <message>
        <source>Read DG 8 (Date of Birth)</source>
        <translation>DG 8 lesen (Geburtsdatum)</translation>
    </message>
    <message>
        <source>Read DG 9 (Place of Birth)</source>
        <translation>DG 9 lesen (Geburtsort)</translation>
    </message>
    <message>
        <source>Read DG 10 (Nationality)</source>
        <translation>DG 10 lesen (Staatsangehörigkeit)</translation>
    </message>
    <message>
        <source>Read DG 11 (Sex)</source>
        <translation>DG 11 lesen (Geschlecht)</translation>
    </message>
    <message>
        <source>Read DG 12 (Optional Data)</source>
        <translation>DG 12 lesen (Optionale Daten)</translation>
    </message>
    <message>
        <source>Read DG 13</source>
        <translation>DG 13 lesen</translation>
    </message>
    <message>
        <source>Read DG 14</source>
        <translation>DG 14 lesen</translation>
    </message>
    <message>
        <source>Read DG 15</source>
        <translation>DG 15 lesen</translation>
    </message>
    <message>
        <source>Read DG 16</source>
        <translation>DG 16 lesen</translation>
    </message>
    <message>
        <source>Read DG 17 (Normal Place of Residence)</source>
        <translation>DG 17 lesen (Anschrift)</translation>
    </message>
    <message>
        <source>Read DG 18 (Community ID)</source>
        <translation>DG 18 lesen (Wohnort-ID)</translation>
    </message>
    <message>
        <source>Read DG 19 (Residence Permit I)</source>
        <translation>DG 19 lesen (Aufenthaltstitel I)</translation>
    </message>
    <message>
        <source>Read DG 20 (Residence Permit II)</source>
        <translation>DG 20 lesen (Aufenthaltstitel II)</translation>
    </message>
    <message>
        <source>Read DG 21 (Optional Data)</source>
        <translation>DG 21 lesen (Optionale Daten)</translation>
    </message>
    <message>
        <source>Write DG 17 (Normal Place of Residence)</source>
        <translation>DG 17 schreiben (Anschrift)</translation>
    </message>
    <message>
        <source>Write DG 18 (Community ID)</source>
        <translation>DG 18 schreiben (Wohnort-ID)</translation>
    </message>
    <message>
        <source>Write DG 19 (Residence Permit I)</source>
        <translation>DG 19 schreiben (Aufenthaltstitel I)</translation>
    </message>
    <message>
        <source>Write DG 20 (Residence Permit II)</source>
        <translation>DG 20 schreiben (Aufenthaltstitel II)</translation>
    </message>
    <message>
        <source>Write DG 21 (Optional Data)</source>
        <translation>DG 21 schreiben (Optionale Daten)</translation>
    </message>
    <message>
        <source>Reserved bit 29</source>
        <translation>Reserviertes Bit 29</translation>
    </message>
    <message>
        <source>Reserved bit 30</source>
        <translation>Reserviertes Bit 30</translation>
    </message>
    <message>
        <source>Reserved bit 31</source>
        <translation>Reserviertes Bit 31</translation>
    </message>
    <message>
        <source>Reserved bit 32</source>
        <translation>Reserviertes Bit 32</translation>
    </message>
    <message>
        <source>Generate electronic signature</source>
        <translation>Elektronische Signatur erzeugen</translation>
    </message>
    <message>
        <source>Generate qualified electronic signature</source>
        <translation>Qualifizierte elektronische Signatur erzeugen</translation>
    </message>
    <message>
        <source>Reserved bit 5</source>
        <translation>Reserviertes Bit 5</translation>
    </message>
    <message>
        <source>Sign this certificate?</source>
        <translation>Dieses Zertifikat signieren?</translation>
    </message>
    <message>
        <source>Sign certificate</source>
        <translation>Zertifikat signieren</translation>
    </message>
    <message>
        <source>there is no certificate of the DV %1 here, only a key: a certificate signed with it would never verify; import the DV certificate that the key belongs to, or issue a DV certificate</source>
        <translation>hier gibt es kein Zertifikat des DV %1, nur einen Schlüssel: ein damit signiertes Zertifikat ließe sich nie prüfen; importieren Sie das DV-Zertifikat, zu dem der Schlüssel gehört, oder stellen Sie ein DV-Zertifikat aus</translation>
    </message>
    <message>
        <source>there is no certificate of the trust point %1 here, only a key: a certificate signed with it would never verify; import the CVCA certificate that the key belongs to, or generate a trust point</source>
        <translation>hier gibt es kein Zertifikat des Vertrauensankers %1, nur einen Schlüssel: ein damit signiertes Zertifikat ließe sich nie prüfen; importieren Sie das CVCA-Zertifikat, zu dem der Schlüssel gehört, oder erzeugen Sie einen Vertrauensanker</translation>
    </message>
    <message>
        <source>a trust point key of %1 bits is below the %2 bits that BSI TR-02102-1 asks of new %3 keys since 2023; CVCA policies may refuse it</source>
        <translation>ein Schlüssel des Vertrauensankers mit %1 Bit liegt unter den %2 Bit, die BSI TR-02102-1 seit 2023 für neue %3-Schlüssel verlangt; CVCA-Richtlinien können ihn ablehnen</translation>
    </message>
    <message>
        <source>The current trust point is %1.</source>
        <translation>Der aktuelle Vertrauensanker ist %1.</translation>
    </message>
    <message>
        <source>A new trust point takes its place at once and does not continue it: DV certificates are then issued under the new one, and %1 signs nothing more here. To give %1 a new key, make a link certificate instead.</source>
        <translation>Ein neuer Vertrauensanker tritt sofort an seine Stelle und setzt ihn nicht fort: DV-Zertifikate werden dann unter dem neuen ausgestellt, und %1 signiert hier nichts mehr. Um %1 einen neuen Schlüssel zu geben, erzeugen Sie stattdessen ein Link-Zertifikat.</translation>
    </message>
    <message>
        <source>The current DV %1 stays: the terminal page goes on issuing under it, and so under %2, until a DV certificate of the new trust point is issued or imported.</source>
        <translation>Der aktuelle DV %1 bleibt: die Terminal-Seite stellt weiter unter ihm und damit unter %2 aus, bis ein DV-Zertifikat des neuen Vertrauensankers ausgestellt oder importiert wird.</translation>
    </message>
    <message>
        <source>Make a new trust point in place of the current one?</source>
        <translation>Einen neuen Vertrauensanker an Stelle des aktuellen erzeugen?</translation>
    </message>
    <message>
        <source>The DV certificate %1 was issued by %2, and there is no trust point here to check it with.</source>
        <translation>Das DV-Zertifikat %1 wurde von %2 ausgestellt, und hier gibt es keinen Vertrauensanker, mit dem es sich prüfen ließe.</translation>
    </message>
    <message>
        <source>The DV certificate %1 was issued by %2, which is neither the current trust point %3 nor one that %3 continues.</source>
        <translation>Das DV-Zertifikat %1 wurde von %2 ausgestellt, das weder der aktuelle Vertrauensanker %3 ist noch einer, den %3 fortsetzt.</translation>
    </message>
    <message>
        <source>Taken over, %1 becomes the current DV: the terminal page will issue certificates under a DV of another root, which documents that trust this hierarchy&apos;s root do not accept.</source>
        <translation>Wird es übernommen, ist %1 der aktuelle DV: die Terminal-Seite stellt dann Zertifikate unter einem DV einer anderen Wurzel aus, die Dokumente, die der Wurzel dieser Hierarchie vertrauen, nicht annehmen.</translation>
    </message>
    <message>
        <source>Take over the DV certificate of another root?</source>
        <translation>Das DV-Zertifikat einer anderen Wurzel übernehmen?</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>none yet</source>
        <translation>noch keiner</translation>
    </message>
    <message>
        <source>Holder: %1</source>
        <translation>Inhaber: %1</translation>
    </message>
    <message>
        <source>CAR: %1</source>
        <translation>Aussteller (CAR): %1</translation>
    </message>
    <message>
        <source>Role: %1</source>
        <translation>Rolle: %1</translation>
    </message>
    <message>
        <source>Rights: %1</source>
        <translation>Rechte: %1</translation>
    </message>
    <message>
        <source>Valid: %1 to %2</source>
        <translation>Gültig: %1 bis %2</translation>
    </message>
    <message>
        <source>Algorithm: %1</source>
        <translation>Algorithmus: %1</translation>
    </message>
    <message>
        <source>Key: %1</source>
        <translation>Schlüssel: %1</translation>
    </message>
    <message>
        <source>Signed with: %1</source>
        <translation>Signiert mit: %1</translation>
    </message>
    <message>
        <source>Warning: %1.</source>
        <translation>Warnung: %1.</translation>
    </message>
    <message>
        <source>Replace the trust point</source>
        <translation>Vertrauensanker ersetzen</translation>
    </message>
    <message>
        <source>%1 bits, %2</source>
        <translation>%1 Bit, %2</translation>
    </message>
    <message>
        <source>a new key (%1), kept as %2</source>
        <translation>ein neuer Schlüssel (%1), abgelegt als %2</translation>
    </message>
    <message>
        <source>the new key itself</source>
        <translation>der neue Schlüssel selbst</translation>
    </message>
    <message>
        <source>the request&apos;s key (%1)</source>
        <translation>der Schlüssel des Antrags (%1)</translation>
    </message>
    <message>
        <source>DV of another root</source>
        <translation>DV einer anderen Wurzel</translation>
    </message>
    <message>
        <source>the DV certificate %1 of another root was not taken over</source>
        <translation>das DV-Zertifikat %1 einer anderen Wurzel wurde nicht übernommen</translation>
    </message>
    <message>
        <source>the private key of the current trust point %1, which writing over it would destroy</source>
        <translation>der private Schlüssel des aktuellen Vertrauensankers %1, den Überschreiben zerstören würde</translation>
    </message>
    <message>
        <source>the certificate of the current trust point %1</source>
        <translation>das Zertifikat des aktuellen Vertrauensankers %1</translation>
    </message>
    <message>
        <source>valid</source>
        <translation>gültig</translation>
    </message>
    <message>
        <source>expiring soon</source>
        <translation>läuft bald ab</translation>
    </message>
    <message>
        <source>sound</source>
        <translation>in Ordnung</translation>
    </message>
    <message>
        <source>broken</source>
        <translation>fehlerhaft</translation>
    </message>
    <message>
        <source>The file %1 cannot be read as %2: %3</source>
        <translation>Die Datei %1 kann nicht als %2 gelesen werden: %3</translation>
    </message>
    <message>
        <source>The file %1 is not %2: it holds %3.</source>
        <translation>Erwartet wurde %2, aber die Datei %1 enthält %3.</translation>
    </message>
    <message>
        <source>a CV certificate</source>
        <translation>ein CV-Zertifikat</translation>
    </message>
    <message>
        <source>a certificate request</source>
        <translation>eine Zertifikatsanforderung</translation>
    </message>
    <message>
        <source>a DER structure such as a key or an X.509 object</source>
        <translation>eine DER-Struktur, etwa einen Schlüssel oder ein X.509-Objekt</translation>
    </message>
    <message>
        <source>a PEM file (%1)</source>
        <translation>eine PEM-Datei (%1)</translation>
    </message>
    <message>
        <source>an SQLite database</source>
        <translation>eine SQLite-Datenbank</translation>
    </message>
    <message>
        <source>data of another kind</source>
        <translation>Daten anderer Art</translation>
    </message>
    <message>
        <source>nothing</source>
        <translation>nichts</translation>
    </message>
    <message>
        <source>text</source>
        <translation>Text</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CertificateForm</name>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="16"/>
        <source>CVCA Parameter</source>
        <translation>CVCA-Parameter</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="17"/>
        <source>DV certificate parameter</source>
        <translation>DV-Zertifikatsparameter</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="18"/>
        <source>&amp;Generate DV Certificate</source>
        <translation>DV-Zertifikat &amp;erzeugen</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="20"/>
        <source>Generate DV &amp;Request</source>
        <translation>DV-Antrag e&amp;rzeugen</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="22"/>
        <source>Generate DV Cert. from Re&amp;quest</source>
        <translation>DV-Zert. aus Antrag er&amp;zeugen</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="24"/>
        <source>&amp;Import DV Certificate...</source>
        <translation>DV-Zertifikat im&amp;portieren...</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="31"/>
        <source>DVCA Parameter</source>
        <translation>DVCA-Parameter</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="32"/>
        <source>IS certificate parameter</source>
        <translation>IS-Zertifikatsparameter</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="33"/>
        <source>&amp;Generate IS Certificate</source>
        <translation>IS-Zertifikat &amp;erzeugen</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="35"/>
        <source>Generate IS &amp;Request</source>
        <translation>IS-Antrag e&amp;rzeugen</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="37"/>
        <source>Generate IS Cert. from Re&amp;quest</source>
        <translation>IS-Zert. aus Antrag er&amp;zeugen</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="39"/>
        <source>&amp;Import IS Certificate</source>
        <translation>IS-Zertifikat im&amp;portieren</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="69"/>
        <source>&amp;Domestic DV</source>
        <translation>&amp;Inländischer DV</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="70"/>
        <source>&amp;Foreign DV</source>
        <translation>&amp;Ausländischer DV</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="87"/>
        <source>Import &amp;Private Key</source>
        <translation>Privaten &amp;Schlüssel importieren</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="118"/>
        <source>Terms of &amp;usage</source>
        <translation>&amp;Nutzungsbedingungen</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="118"/>
        <source>a .txt, .html or .pdf file; empty: no description</source>
        <translation>eine .txt-, .html- oder .pdf-Datei; leer: keine Beschreibung</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="119"/>
        <source>Issuer name</source>
        <translation>Name des Ausstellers</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="120"/>
        <source>Issuer URL</source>
        <translation>URL des Ausstellers</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="121"/>
        <source>Subject name</source>
        <translation>Name des Inhabers</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="122"/>
        <source>Subject URL</source>
        <translation>URL des Inhabers</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="123"/>
        <source>Sector key 1</source>
        <translation>Sektorschlüssel 1</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="123"/>
        <source>the first sector public key file; empty: no sector</source>
        <translation>Datei des ersten öffentlichen Sektorschlüssels; leer: kein Sektor</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="124"/>
        <source>Sector key 2</source>
        <translation>Sektorschlüssel 2</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="124"/>
        <source>the second sector public key file</source>
        <translation>Datei des zweiten öffentlichen Sektorschlüssels</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="141"/>
        <source>Certificate Extensions</source>
        <translation>Zertifikatserweiterungen</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="80"/>
        <source>Request &amp;with CAR and domain parameters</source>
        <translation>Antrag mit CAR und &amp;Domänenparametern</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="81"/>
        <source>The request names the expected issuer and carries the curve of an EC key, so that peers can check it; without: the older form</source>
        <translation>Der Antrag nennt den erwarteten Aussteller und enthält die Kurve eines EC-Schlüssels, damit Gegenstellen ihn prüfen können; ohne: die ältere Form</translation>
    </message>
    <message>
        <location filename="../src/gui/CertificateForm.cpp" line="84"/>
        <source>Send request to ser&amp;vice...</source>
        <translation>An&amp;trag an Dienst senden...</translation>
    </message>
</context>
<context>
    <name>CvcaForm</name>
    <message>
        <location filename="../src/gui/CvcaForm.cpp" line="15"/>
        <source>&amp;Algorithm</source>
        <translation>&amp;Algorithmus</translation>
    </message>
    <message>
        <location filename="../src/gui/CvcaForm.cpp" line="16"/>
        <source>&amp;Key size</source>
        <translation>&amp;Schlüsselgröße</translation>
    </message>
    <message>
        <location filename="../src/gui/CvcaForm.cpp" line="18"/>
        <source>Terminal t&amp;ype</source>
        <translation>&amp;Terminaltyp</translation>
    </message>
    <message>
        <location filename="../src/gui/CvcaForm.cpp" line="19"/>
        <source>Current trust point</source>
        <translation>Aktueller Vertrauensanker</translation>
    </message>
    <message>
        <location filename="../src/gui/CvcaForm.cpp" line="28"/>
        <source>Im&amp;port...</source>
        <translation>Im&amp;portieren...</translation>
    </message>
    <message>
        <location filename="../src/gui/CvcaForm.cpp" line="33"/>
        <source>&amp;Import CVCA certificate...</source>
        <translation>CVCA-Zert&amp;ifikat importieren...</translation>
    </message>
    <message>
        <location filename="../src/gui/CvcaForm.cpp" line="34"/>
        <source>&amp;Generate...</source>
        <translation>&amp;Erzeugen...</translation>
    </message>
    <message>
        <location filename="../src/gui/CvcaForm.cpp" line="38"/>
        <source>CVCA Parameter</source>
        <translation>CVCA-Parameter</translation>
    </message>
    <message>
        <location filename="../src/gui/CvcaForm.cpp" line="41"/>
        <source>Private Key</source>
        <translation>Privater Schlüssel</translation>
    </message>
</context>
<context>
    <name>InspectionDialog</name>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="16"/>
        <source>Field</source>
        <translation>Feld</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="16"/>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="28"/>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="30"/>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="32"/>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="38"/>
        <source>Kind</source>
        <translation>Art</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="38"/>
        <source>certificate</source>
        <translation>Zertifikat</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="38"/>
        <source>request</source>
        <translation>Antrag</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="39"/>
        <source>Profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="40"/>
        <source>Holder (CHR)</source>
        <translation>Inhaber (CHR)</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="42"/>
        <location filename="../src/gui/InspectionDialog.cpp" line="74"/>
        <source>Issuer (CAR)</source>
        <translation>Aussteller (CAR)</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="44"/>
        <location filename="../src/gui/InspectionDialog.cpp" line="73"/>
        <source>Role</source>
        <translation>Rolle</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="104"/>
        <source>Rights</source>
        <translation>Rechte</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="46"/>
        <source>Valid from</source>
        <translation>Gültig ab</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="47"/>
        <source>Valid until</source>
        <translation>Gültig bis</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="53"/>
        <source>Signature length</source>
        <translation>Signaturlänge</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="53"/>
        <source>%1 bytes</source>
        <translation>%1 Bytes</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="55"/>
        <location filename="../src/gui/InspectionDialog.cpp" line="81"/>
        <source>Signature</source>
        <translation>Signatur</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="57"/>
        <source>Inner signature</source>
        <translation>Innere Signatur</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="59"/>
        <source>Outer CAR</source>
        <translation>Äußere CAR</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="60"/>
        <source>Outer signature</source>
        <translation>Äußere Signatur</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="66"/>
        <location filename="../src/gui/InspectionDialog.cpp" line="69"/>
        <source>Chain</source>
        <translation>Kette</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="68"/>
        <source>valid at %1</source>
        <translation>gültig am %1</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="68"/>
        <source>not valid at %1</source>
        <translation>nicht gültig am %1</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="75"/>
        <source>Validity</source>
        <translation>Gültigkeit</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="76"/>
        <source>%1 to %2 (%3)</source>
        <translation>%1 bis %2 (%3)</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="83"/>
        <source>Verdict</source>
        <translation>Urteil</translation>
    </message>
    <message>
        <source>sound</source>
        <translation type="vanished">in Ordnung</translation>
    </message>
    <message>
        <source>broken</source>
        <translation type="vanished">fehlerhaft</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="85"/>
        <source>Finding</source>
        <translation>Befund</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="111"/>
        <source>Public key</source>
        <translation>Öffentlicher Schlüssel</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="111"/>
        <source>%1, %2 bits</source>
        <translation>%1, %2 Bit</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="113"/>
        <source>Modulus</source>
        <translation>Modulus</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="114"/>
        <source>Exponent</source>
        <translation>Exponent</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="118"/>
        <source>Curve</source>
        <translation>Kurve</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="119"/>
        <source>not in the catalogue</source>
        <translation>nicht im Katalog</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="120"/>
        <source> (the issuer&apos;s)</source>
        <translation> (die des Ausstellers)</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="123"/>
        <source>Domain parameters</source>
        <translation>Domänenparameter</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="123"/>
        <source>in the key</source>
        <translation>im Schlüssel</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="123"/>
        <source>not in the key</source>
        <translation>nicht im Schlüssel</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="124"/>
        <source>Point</source>
        <translation>Punkt</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="199"/>
        <source>Checked against</source>
        <translation>Geprüft gegen</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="199"/>
        <source> (not the CAR)</source>
        <translation> (nicht die CAR)</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="201"/>
        <source>Reason</source>
        <translation>Grund</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="68"/>
        <source>not yet valid at %1</source>
        <translation>noch nicht gültig am %1</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="137"/>
        <source>Certificate description</source>
        <translation>Zertifikatsbeschreibung</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="138"/>
        <source>Hash of the description</source>
        <translation>Hash der Beschreibung</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="139"/>
        <source>Terminal sector</source>
        <translation>Terminal-Sektor</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="140"/>
        <source>Hash of the first sector key</source>
        <translation>Hash des ersten Sektorschlüssels</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="141"/>
        <source>Hash of the second sector key</source>
        <translation>Hash des zweiten Sektorschlüssels</translation>
    </message>
    <message>
        <source>Data object %1</source>
        <translation type="vanished">Datenobjekt %1</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="165"/>
        <source>Extensions</source>
        <translation>Erweiterungen</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="168"/>
        <source>Unknown extension</source>
        <translation>Unbekannte Erweiterung</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="176"/>
        <source>Description file</source>
        <translation>Beschreibungsdatei</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="177"/>
        <source>Hash</source>
        <translation>Hash</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="182"/>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="183"/>
        <source>Issuer name</source>
        <translation>Name des Ausstellers</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="184"/>
        <source>Issuer URL</source>
        <translation>URL des Ausstellers</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="185"/>
        <source>Subject name</source>
        <translation>Name des Inhabers</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="186"/>
        <source>Subject URL</source>
        <translation>URL des Inhabers</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="187"/>
        <source>Terms of usage</source>
        <translation>Nutzungsbedingungen</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="187"/>
        <source>%1 bytes of PDF</source>
        <translation>%1 Bytes PDF</translation>
    </message>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="104"/>
        <source>none</source>
        <translation>keine</translation>
    </message>
</context>
<context>
    <name>InspectionDialog::InspectionDialog</name>
    <message>
        <location filename="../src/gui/InspectionDialog.cpp" line="156"/>
        <source>Data object %1</source>
        <translation type="unfinished">Datenobjekt %1</translation>
    </message>
</context>
<context>
    <name>KestrumGuiApp</name>
    <message>
        <location filename="../src/gui/KestrumGuiApp.cpp" line="50"/>
        <source>Choose the folder of the hierarchy</source>
        <translation>Den Ordner der Hierarchie wählen</translation>
    </message>
</context>
<context>
    <name>LinkForm</name>
    <message>
        <location filename="../src/gui/LinkForm.cpp" line="17"/>
        <source>&amp;Algorithm</source>
        <translation>&amp;Algorithmus</translation>
    </message>
    <message>
        <location filename="../src/gui/LinkForm.cpp" line="18"/>
        <source>&amp;Key size</source>
        <translation>&amp;Schlüsselgröße</translation>
    </message>
    <message>
        <location filename="../src/gui/LinkForm.cpp" line="20"/>
        <source>Domain &amp;parameters always</source>
        <translation>Domänen&amp;parameter immer</translation>
    </message>
    <message>
        <location filename="../src/gui/LinkForm.cpp" line="26"/>
        <source>&amp;Generate Link Certificate</source>
        <translation>Link-Zertifikat &amp;erzeugen</translation>
    </message>
    <message>
        <location filename="../src/gui/LinkForm.cpp" line="30"/>
        <source>CVCA Parameter</source>
        <translation>CVCA-Parameter</translation>
    </message>
    <message>
        <location filename="../src/gui/LinkForm.cpp" line="31"/>
        <source>Link certificate parameter</source>
        <translation>Link-Zertifikatsparameter</translation>
    </message>
</context>
<context>
    <name>PageForm</name>
    <message>
        <location filename="../src/gui/PageForm.cpp" line="118"/>
        <source>C&amp;ountry</source>
        <translation>&amp;Land</translation>
    </message>
    <message>
        <location filename="../src/gui/PageForm.cpp" line="121"/>
        <source>&amp;Mnemonic ID</source>
        <translation>&amp;Kennung</translation>
    </message>
    <message>
        <location filename="../src/gui/PageForm.cpp" line="122"/>
        <source>&amp;Serial number</source>
        <translation>Seriennu&amp;mmer</translation>
    </message>
    <message>
        <location filename="../src/gui/PageForm.cpp" line="124"/>
        <source>empty: private key file</source>
        <translation>leer: Datei mit privatem Schlüssel</translation>
    </message>
    <message>
        <location filename="../src/gui/PageForm.cpp" line="125"/>
        <source>The label of the PKCS#11 token that makes and keeps the new key (its label is the holder reference), or a whole pkcs11: URI</source>
        <translation>Das Label des PKCS#11-Tokens, das den neuen Schlüssel erzeugt und verwahrt (sein Label ist die Inhaber-Referenz), oder eine vollständige pkcs11:-URI</translation>
    </message>
    <message>
        <location filename="../src/gui/PageForm.cpp" line="127"/>
        <source>New key on &amp;token</source>
        <translation>Schlüssel-T&amp;oken</translation>
    </message>
    <message>
        <location filename="../src/gui/PageForm.cpp" line="130"/>
        <source>Certificate Holder Reference</source>
        <translation>Inhaber-Referenz (CHR)</translation>
    </message>
    <message>
        <location filename="../src/gui/PageForm.cpp" line="136"/>
        <source>Data Group &amp;3</source>
        <translation>Datengruppe &amp;3</translation>
    </message>
    <message>
        <location filename="../src/gui/PageForm.cpp" line="137"/>
        <source>Data Group &amp;4</source>
        <translation>Datengruppe &amp;4</translation>
    </message>
    <message>
        <location filename="../src/gui/PageForm.cpp" line="151"/>
        <source>Certificate Holder Authorization</source>
        <translation>Rechte des Inhabers (CHAT)</translation>
    </message>
    <message>
        <location filename="../src/gui/PageForm.cpp" line="177"/>
        <source>Functions</source>
        <translation>Funktionen</translation>
    </message>
    <message>
        <location filename="../src/gui/PageForm.cpp" line="179"/>
        <source>Read access</source>
        <translation>Lesezugriff</translation>
    </message>
    <message>
        <location filename="../src/gui/PageForm.cpp" line="178"/>
        <source>Write access</source>
        <translation>Schreibzugriff</translation>
    </message>
    <message>
        <location filename="../src/gui/PageForm.cpp" line="209"/>
        <source>Algorithm</source>
        <translation>Algorithmus</translation>
    </message>
    <message>
        <location filename="../src/gui/PageForm.cpp" line="210"/>
        <source>Key size</source>
        <translation>Schlüsselgröße</translation>
    </message>
    <message>
        <location filename="../src/gui/PageForm.cpp" line="213"/>
        <source>Effective date</source>
        <translation>Gültig ab</translation>
    </message>
    <message>
        <location filename="../src/gui/PageForm.cpp" line="214"/>
        <source>Expiration date</source>
        <translation>Gültig bis</translation>
    </message>
    <message>
        <location filename="../src/gui/PageForm.cpp" line="215"/>
        <source>CAR</source>
        <translation>CAR</translation>
    </message>
    <message>
        <location filename="../src/gui/PageForm.cpp" line="216"/>
        <source>Private key</source>
        <translation>Privater Schlüssel</translation>
    </message>
    <message>
        <location filename="../src/gui/PageForm.cpp" line="227"/>
        <source>&amp;Effective date</source>
        <translation>&amp;Gültig ab</translation>
    </message>
    <message>
        <location filename="../src/gui/PageForm.cpp" line="228"/>
        <source>E&amp;xpiration date</source>
        <translation>Gültig &amp;bis</translation>
    </message>
</context>
<context>
    <name>QtPlatform</name>
    <message>
        <location filename="../src/gui/QtPlatform.cpp" line="67"/>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <location filename="../src/gui/QtPlatform.cpp" line="68"/>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <location filename="../src/gui/QtPlatform.cpp" line="106"/>
        <source>This file exists already:</source>
        <translation>Diese Datei gibt es bereits:</translation>
    </message>
    <message>
        <location filename="../src/gui/QtPlatform.cpp" line="107"/>
        <source>These files exist already:</source>
        <translation>Diese Dateien gibt es bereits:</translation>
    </message>
    <message>
        <location filename="../src/gui/QtPlatform.cpp" line="112"/>
        <source>Do you want to overwrite it?</source>
        <translation>Möchten Sie sie überschreiben?</translation>
    </message>
    <message>
        <location filename="../src/gui/QtPlatform.cpp" line="113"/>
        <source>Do you want to overwrite them?</source>
        <translation>Möchten Sie sie überschreiben?</translation>
    </message>
    <message>
        <location filename="../src/gui/QtPlatform.cpp" line="120"/>
        <source>PIN of token %1:</source>
        <translation>PIN des Tokens %1:</translation>
    </message>
</context>
<context>
    <name>RegisterForm</name>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="34"/>
        <source>Any validity</source>
        <translation>Jede Gültigkeit</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="35"/>
        <source>Expired</source>
        <translation>Abgelaufen</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="36"/>
        <source>Expiring within 30 days</source>
        <translation>Läuft in 30 Tagen ab</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="49"/>
        <source> (expiring soon)</source>
        <translation> (läuft bald ab)</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="51"/>
        <source> (expired)</source>
        <translation> (abgelaufen)</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="107"/>
        <source>&amp;Details...</source>
        <translation>&amp;Details...</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="108"/>
        <source>Check &amp;chain</source>
        <translation>&amp;Kette prüfen</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="108"/>
        <source>Open &amp;file...</source>
        <translation>Datei ö&amp;ffnen...</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="112"/>
        <source>Holder contains</source>
        <translation>Inhaber enthält</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="114"/>
        <source>All roles</source>
        <translation>Alle Rollen</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="120"/>
        <location filename="../src/gui/RegisterForm.cpp" line="147"/>
        <source>Holder</source>
        <translation>Inhaber</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="120"/>
        <source>Role</source>
        <translation>Rolle</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="120"/>
        <source>Issuer</source>
        <translation>Aussteller</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="120"/>
        <source>Valid from</source>
        <translation>Gültig ab</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="120"/>
        <source>Valid until</source>
        <translation>Gültig bis</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="120"/>
        <source>Algorithm</source>
        <translation>Algorithmus</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="120"/>
        <source>Rights</source>
        <translation>Rechte</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="131"/>
        <source>S&amp;how:</source>
        <translation>&amp;Anzeigen:</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="182"/>
        <source>No certificate is selected. Select one in the list first.</source>
        <translation>Kein Zertifikat ist ausgewählt. Wählen Sie zuerst eines in der Liste aus.</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="109"/>
        <source>Requests waiting for a decision</source>
        <translation>Anfragen, die auf eine Entscheidung warten</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="110"/>
        <source>A&amp;pprove</source>
        <translation>&amp;Genehmigen</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="110"/>
        <source>Decli&amp;ne...</source>
        <translation>A&amp;blehnen...</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="147"/>
        <source>Request</source>
        <translation>Anfrage</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="147"/>
        <source>Service</source>
        <translation>Dienst</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="147"/>
        <source>Checks</source>
        <translation>Prüfungen</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="193"/>
        <source>No request is selected. Select one in the list of waiting requests first.</source>
        <translation>Keine Anfrage ist ausgewählt. Wählen Sie zuerst eine in der Liste der wartenden Anfragen.</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="37"/>
        <source>Not yet valid</source>
        <translation>Noch nicht gültig</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="52"/>
        <source> (not yet valid)</source>
        <translation> (noch nicht gültig)</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="96"/>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <location filename="../src/gui/RegisterForm.cpp" line="109"/>
        <source>Fetch C&amp;A certificates...</source>
        <translation>CA-Zertifikate &amp;holen...</translation>
    </message>
</context>
<context>
    <name>SheetWindow</name>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="70"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="71"/>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="101"/>
        <source>CVCA</source>
        <translation>CVCA</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="102"/>
        <source>Link certificates</source>
        <translation>Link-Zertifikate</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="103"/>
        <source>DV Certificates</source>
        <translation>DV-Zertifikate</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="104"/>
        <source>IS Certificates</source>
        <translation>IS-Zertifikate</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="105"/>
        <source>Certificates</source>
        <translation>Zertifikate</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="211"/>
        <location filename="../src/gui/SheetWindow.cpp" line="420"/>
        <source>The settings folder could not be locked.</source>
        <translation>Der Einstellungsordner konnte nicht gesperrt werden.</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="221"/>
        <source>The settings have been read again. Check the page, then run the operation again.</source>
        <translation>Die Einstellungen wurden neu gelesen. Prüfen Sie die Seite und starten Sie den Vorgang erneut.</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="224"/>
        <source>There is not enough memory for the operation.</source>
        <translation>Für den Vorgang ist nicht genug Arbeitsspeicher vorhanden.</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="247"/>
        <source>Nothing was written.</source>
        <translation>Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="247"/>
        <source>Written: %1</source>
        <translation>Geschrieben: %1</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="252"/>
        <source>The operation is complete. Written:
%1</source>
        <translation>Der Vorgang ist abgeschlossen. Geschrieben:
%1</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="388"/>
        <source>%1 Certificates</source>
        <translation>%1-Zertifikate</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="411"/>
        <location filename="../src/gui/SheetWindow.cpp" line="421"/>
        <source>The register could not be read.</source>
        <translation>Das Register konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="512"/>
        <source>The page &quot;%1&quot; has changes that were not applied. Save them before closing?</source>
        <translation>Die Seite „%1“ hat Änderungen, die nicht übernommen wurden. Vor dem Schließen speichern?</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="329"/>
        <source>Close Kestrum?</source>
        <translation>Kestrum schließen?</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="466"/>
        <source>Decline request</source>
        <translation>Anfrage ablehnen</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="467"/>
        <source>Why is the request of %1 declined?</source>
        <translation>Warum wird die Anfrage von %1 abgelehnt?</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="479"/>
        <source>Request %1 approved: %2 is issued.</source>
        <translation>Anfrage %1 genehmigt: %2 ist ausgestellt.</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="479"/>
        <source>Request %1 declined: %2.</source>
        <translation>Anfrage %1 abgelehnt: %2.</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="482"/>
        <source>The service sends the answer to the requester when it next starts or decides.</source>
        <translation>Der Dienst sendet die Antwort an den Anfragenden, sobald er das nächste Mal startet oder entscheidet.</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="524"/>
        <source>Send the request to a %1 service</source>
        <translation>Antrag an einen %1-Dienst senden</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="525"/>
        <source>The page writes its request as Generate Request does and sends it to the %1 service; the certificate it answers is written beside the request (NAME.cvcert for NAME_Req.cvcert) and imported.</source>
        <translation>Die Seite schreibt ihren Antrag wie „Antrag erzeugen“ und sendet ihn an den %1-Dienst; das Zertifikat der Antwort wird neben den Antrag geschrieben (NAME.cvcert zu NAME_Req.cvcert) und importiert.</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="547"/>
        <source>The request %1 was written; nothing was sent.</source>
        <translation>Der Antrag %1 wurde geschrieben; nichts wurde gesendet.</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="556"/>
        <source>The request %1 was written; no certificate was received.</source>
        <translation>Der Antrag %1 wurde geschrieben; kein Zertifikat wurde empfangen.</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="557"/>
        <source>The request %1 was written, but the service sent no certificate for it.</source>
        <translation>Der Antrag %1 wurde geschrieben, aber der Dienst hat kein Zertifikat dafür gesandt.</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="573"/>
        <source>Fetch CA certificates</source>
        <translation>CA-Zertifikate holen</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="574"/>
        <source>The service&apos;s CA certificates are written into the hierarchy folder, each named after its holder (CHR.cvcert), and their chain is checked.</source>
        <translation>Die CA-Zertifikate des Dienstes werden in den Ordner der Hierarchie geschrieben, jedes nach seinem Inhaber benannt (CHR.cvcert), und ihre Kette wird geprüft.</translation>
    </message>
    <message>
        <location filename="../src/gui/SheetWindow.cpp" line="596"/>
        <source>No CA certificates were fetched.</source>
        <translation>Es wurden keine CA-Zertifikate geholt.</translation>
    </message>
</context>
<context>
    <name>ServiceDialog</name>
    <message>
        <location filename="../src/gui/ServiceDialog.cpp" line="31"/>
        <source>Service &amp;URL</source>
        <translation>Dienst-&amp;URL</translation>
    </message>
    <message>
        <location filename="../src/gui/ServiceDialog.cpp" line="32"/>
        <source>Client &amp;certificate</source>
        <translation>&amp;Client-Zertifikat</translation>
    </message>
    <message>
        <location filename="../src/gui/ServiceDialog.cpp" line="32"/>
        <source>Client certificate (PEM)</source>
        <translation>Client-Zertifikat (PEM)</translation>
    </message>
    <message>
        <location filename="../src/gui/ServiceDialog.cpp" line="33"/>
        <source>Client &amp;key</source>
        <translation>Client-&amp;Schlüssel</translation>
    </message>
    <message>
        <location filename="../src/gui/ServiceDialog.cpp" line="33"/>
        <source>Private key of the client certificate (PEM)</source>
        <translation>Privater Schlüssel des Client-Zertifikats (PEM)</translation>
    </message>
    <message>
        <location filename="../src/gui/ServiceDialog.cpp" line="34"/>
        <source>C&amp;A certificates</source>
        <translation>C&amp;A-Zertifikate</translation>
    </message>
    <message>
        <location filename="../src/gui/ServiceDialog.cpp" line="34"/>
        <source>CA certificates the service&apos;s certificate verifies with (PEM)</source>
        <translation>CA-Zertifikate, mit denen das Zertifikat des Dienstes geprüft wird (PEM)</translation>
    </message>
    <message>
        <location filename="../src/gui/ServiceDialog.cpp" line="50"/>
        <source>Browse...</source>
        <translation>Durchsuchen...</translation>
    </message>
</context>
</TS>

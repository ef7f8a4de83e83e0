<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>CommandWords</name>
    <message>
        <source>the option %1 needs a value</source>
        <translation>die Option %1 braucht einen Wert</translation>
    </message>
    <message>
        <source>--mine and --theirs exclude each other</source>
        <translation>--mine und --theirs schließen einander aus</translation>
    </message>
    <message>
        <source>--wait takes a number of seconds from 0 to 86400, not %1</source>
        <translation>--wait nimmt eine Zahl von Sekunden von 0 bis 86400, nicht %1</translation>
    </message>
    <message>
        <source>a password is never taken as an argument: other users of this computer can see the arguments of a program. Give it on standard input with --password-stdin, or type it with --ask-password.</source>
        <translation>ein Passwort wird nie als Argument angenommen: Andere Benutzer dieses Computers können die Argumente eines Programms sehen. Geben Sie es mit --password-stdin auf der Standardeingabe an, oder tippen Sie es mit --ask-password ein.</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unbekannte Option %1</translation>
    </message>
    <message>
        <source>cannot read the batch from standard input: %1</source>
        <translation>die Befehlsliste kann nicht von der Standardeingabe gelesen werden: %1</translation>
    </message>
    <message>
        <source>cannot read the batch file %1: %2</source>
        <translation>die Befehlsdatei %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>line %1 of the batch file holds a NUL byte, which ends a line for the client: nothing was changed</source>
        <translation>Zeile %1 der Befehlsdatei enthält ein NUL-Byte, das für den Client eine Zeile beendet: Nichts wurde geändert</translation>
    </message>
    <message>
        <source>line %1 of the batch file ends inside quotation marks</source>
        <translation>Zeile %1 der Befehlsdatei endet innerhalb von Anführungszeichen</translation>
    </message>
    <message>
        <source>%1 is %2, not a script</source>
        <translation>%1 ist %2, kein Skript</translation>
    </message>
    <message>
        <source>cannot read the startup script: %1</source>
        <translation>das Startskript kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>there is no world %1 in ~/.wevelrc</source>
        <translation>in ~/.wevelrc gibt es keine Welt %1</translation>
    </message>
    <message>
        <source>secure</source>
        <translation>sicher</translation>
    </message>
    <message>
        <source>direct</source>
        <translation>direkt</translation>
    </message>
    <message>
        <source>echo</source>
        <translation>Echo</translation>
    </message>
    <message>
        <source>from %1</source>
        <translation>von %1</translation>
    </message>
    <message>
        <source>usage: wevelconf %1</source>
        <translation>Aufruf: wevelconf %1</translation>
    </message>
    <message>
        <source>there is no setting %1; the settings are %2</source>
        <translation>es gibt keine Einstellung %1; die Einstellungen sind %2</translation>
    </message>
    <message>
        <source>(hidden)</source>
        <translation>(verborgen)</translation>
    </message>
    <message>
        <source>name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>host</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>character</source>
        <translation>Charakter</translation>
    </message>
    <message>
        <source>password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>file</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>defined in</source>
        <translation>definiert in</translation>
    </message>
    <message>
        <source>(read-only)</source>
        <translation>(schreibgeschützt)</translation>
    </message>
    <message>
        <source>start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>no</source>
        <translation>nein</translation>
    </message>
    <message>
        <source>NAME</source>
        <translation>NAME</translation>
    </message>
    <message>
        <source>TYPE</source>
        <translation>TYP</translation>
    </message>
    <message>
        <source>HOST</source>
        <translation>HOST</translation>
    </message>
    <message>
        <source>PORT</source>
        <translation>PORT</translation>
    </message>
    <message>
        <source>CHARACTER</source>
        <translation>CHARAKTER</translation>
    </message>
    <message>
        <source>PASSWORD</source>
        <translation>PASSWORT</translation>
    </message>
    <message>
        <source>FILE</source>
        <translation>DATEI</translation>
    </message>
    <message>
        <source>OPTIONS</source>
        <translation>OPTIONEN</translation>
    </message>
    <message>
        <source>DEFINED IN</source>
        <translation>DEFINIERT IN</translation>
    </message>
    <message>
        <source>cannot read the password from standard input: %1</source>
        <translation>das Passwort kann nicht von der Standardeingabe gelesen werden: %1</translation>
    </message>
    <message>
        <source>--ask-password needs a terminal on standard input to ask on; give the password with --password-stdin instead</source>
        <translation>--ask-password braucht ein Terminal auf der Standardeingabe, um zu fragen; geben Sie das Passwort stattdessen mit --password-stdin an</translation>
    </message>
    <message>
        <source>Password for the world %1: </source>
        <translation>Passwort für die Welt %1: </translation>
    </message>
    <message>
        <source>The same password again: </source>
        <translation>Dasselbe Passwort noch einmal: </translation>
    </message>
    <message>
        <source>--password-stdin and --ask-password exclude each other</source>
        <translation>--password-stdin und --ask-password schließen einander aus</translation>
    </message>
    <message>
        <source>only one change of a call can read its password from standard input</source>
        <translation>nur eine Änderung eines Aufrufs kann ihr Passwort von der Standardeingabe lesen</translation>
    </message>
    <message>
        <source>%1 does not go with this command; usage: wevelconf %2</source>
        <translation>%1 passt nicht zu diesem Befehl; Aufruf: wevelconf %2</translation>
    </message>
    <message>
        <source>%1 and %2 exclude each other</source>
        <translation>%1 und %2 schließen einander aus</translation>
    </message>
    <message>
        <source>there is already a world %1: the client keeps one world per name, in any letter case</source>
        <translation>es gibt schon eine Welt %1: Der Client behält eine Welt je Namen, in jeder Groß- und Kleinschreibung</translation>
    </message>
    <message>
        <source>the world %1 is defined in %2, which you cannot change</source>
        <translation>die Welt %1 ist in %2 definiert, das Sie nicht ändern können</translation>
    </message>
    <message>
        <source>--after and --first exclude each other</source>
        <translation>--after und --first schließen einander aus</translation>
    </message>
    <message>
        <source>the world %1 cannot pass the worlds of a file you cannot change</source>
        <translation>die Welt %1 kann nicht an den Welten einer Datei vorbei, die Sie nicht ändern können</translation>
    </message>
    <message>
        <source>on or off (or 1 or 0)</source>
        <translation>on oder off (oder 1 oder 0)</translation>
    </message>
    <message>
        <source>a whole number from 1</source>
        <translation>eine ganze Zahl ab 1</translation>
    </message>
    <message>
        <source>the client does not take %1 for %2: it takes %3</source>
        <translation>der Client nimmt %1 nicht für %2: Er nimmt %3</translation>
    </message>
    <message>
        <source>%1 cannot contain a line break: it would start a command of its own in ~/.wevelrc</source>
        <translation>%1 kann keinen Zeilenumbruch enthalten: Er würde in ~/.wevelrc einen eigenen Befehl beginnen</translation>
    </message>
    <message>
        <source>%1 is not a change; the changes are set and world add, edit, remove, move and duplicate</source>
        <translation>%1 ist keine Änderung; die Änderungen sind set und world add, edit, remove, move und duplicate</translation>
    </message>
    <message>
        <source>unknown world command %1; the world commands are add, edit, remove, move and duplicate</source>
        <translation>unbekannter Weltbefehl %1; die Weltbefehle sind add, edit, remove, move und duplicate</translation>
    </message>
    <message>
        <source>nothing was changed; run the command again with --mine to keep your changes there, or --theirs to keep the other program&apos;s</source>
        <translation>nichts wurde geändert; führen Sie den Befehl noch einmal mit --mine aus, um dort Ihre Änderungen zu behalten, oder mit --theirs, um die des anderen Programms zu behalten</translation>
    </message>
    <message>
        <source>nothing was changed</source>
        <translation>nichts wurde geändert</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>kein Befehl angegeben</translation>
    </message>
    <message>
        <source>options without a command</source>
        <translation>Optionen ohne Befehl</translation>
    </message>
    <message>
        <source>a reading command stands alone, without other commands</source>
        <translation>ein lesender Befehl steht allein, ohne andere Befehle</translation>
    </message>
    <message>
        <source>cannot write to standard output: %1</source>
        <translation>auf die Standardausgabe kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>Try &apos;wevelconf --help&apos; for more information.</source>
        <translation>„wevelconf --help“ gibt weitere Auskunft.</translation>
    </message>
    <message>
        <source>--batch - and --password-stdin both read standard input</source>
        <translation>--batch - und --password-stdin lesen beide die Standardeingabe</translation>
    </message>
    <message>
        <source>nothing was changed; make the file readable by you alone (chmod go-rwx %1) and run the command again</source>
        <translation>nichts wurde geändert; machen Sie die Datei nur für Sie lesbar (chmod go-rwx %1) und führen Sie den Befehl noch einmal aus</translation>
    </message>
</context>
<context>
    <name>ConnectionTest</name>
    <message>
        <source>within 1 second</source>
        <translation>innerhalb 1 Sekunde</translation>
    </message>
    <message numerus="yes">
        <source>within %n seconds</source>
        <translation>
            <numerusform>innerhalb %n Sekunde</numerusform>
            <numerusform>innerhalb %n Sekunden</numerusform>
        </translation>
    </message>
    <message>
        <source>the server took the connection but did not answer the TLS handshake %1</source>
        <translation>der Server hat die Verbindung angenommen, aber den TLS-Handshake nicht %1 beantwortet</translation>
    </message>
    <message>
        <source>no answer %1</source>
        <translation>keine Antwort %1</translation>
    </message>
    <message>
        <source>the world has no host</source>
        <translation>die Welt hat keinen Host</translation>
    </message>
    <message>
        <source>the port &quot;%1&quot; is neither a number from 1 to 65535 nor a service name this system knows</source>
        <translation>der Port „%1“ ist weder eine Zahl von 1 bis 65535 noch ein Dienstname, den dieses System kennt</translation>
    </message>
    <message>
        <source>this system offers no TLS library to wevelconf</source>
        <translation>dieses System stellt wevelconf keine TLS-Bibliothek bereit</translation>
    </message>
    <message>
        <source>reachable: the server takes connections on that port, and the TLS handshake succeeded</source>
        <translation>erreichbar: der Server nimmt auf diesem Port Verbindungen an, und der TLS-Handshake ist gelungen</translation>
    </message>
    <message>
        <source>reachable: the server takes connections on that port</source>
        <translation>erreichbar: der Server nimmt auf diesem Port Verbindungen an</translation>
    </message>
    <message>
        <source>refused: the host answers, but nothing accepts connections on that port</source>
        <translation>abgewiesen: der Host antwortet, aber auf diesem Port nimmt nichts Verbindungen an</translation>
    </message>
    <message>
        <source>unknown host: no address was found for that name</source>
        <translation>unbekannter Host: zu diesem Namen wurde keine Adresse gefunden</translation>
    </message>
    <message>
        <source>timed out: %1</source>
        <translation>Zeit abgelaufen: %1</translation>
    </message>
    <message>
        <source>TLS failed: %1</source>
        <translation>TLS fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>not reachable: %1</source>
        <translation>nicht erreichbar: %1</translation>
    </message>
    <message>
        <source>the server and wevelconf could not agree on a secure connection</source>
        <translation>der Server und wevelconf konnten sich auf keine sichere Verbindung einigen</translation>
    </message>
    <message>
        <source>the server closed the connection during the handshake; %1</source>
        <translation>der Server hat die Verbindung während des Handshakes geschlossen; %1</translation>
    </message>
    <message>
        <source>the server closed the connection at once</source>
        <translation>der Server hat die Verbindung sofort geschlossen</translation>
    </message>
    <message>
        <source>the network between this computer and the host is down or has no way there; check the connection to the Internet</source>
        <translation>das Netz zwischen diesem Computer und dem Host ist gestört oder hat keinen Weg dorthin; prüfen Sie die Verbindung zum Internet</translation>
    </message>
    <message>
        <source>this computer does not allow wevelconf to connect there</source>
        <translation>dieser Computer erlaubt wevelconf nicht, sich dorthin zu verbinden</translation>
    </message>
    <message>
        <source>the connection failed</source>
        <translation>die Verbindung ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>the server did not answer in TLS — this port may not use a secure connection; try without Secure connection</source>
        <translation>der Server hat nicht mit TLS geantwortet — dieser Port verwendet vielleicht keine sichere Verbindung; versuchen Sie es ohne „Sichere Verbindung“</translation>
    </message>
    <message>
        <source>the server&apos;s certificate is self-signed: nothing vouches that it is the world&apos;s, so the secure connection is refused; the world&apos;s players&apos; pages may say how to trust it</source>
        <translation>das Zertifikat des Servers ist selbstsigniert (self-signed): nichts bürgt dafür, dass es der Welt gehört, daher wird die sichere Verbindung abgelehnt; die Seiten der Welt für ihre Spieler sagen vielleicht, wie man ihm vertraut</translation>
    </message>
    <message>
        <source>the server&apos;s certificate is made out to another name: check the host name, or use the name the certificate gives</source>
        <translation>das Zertifikat des Servers ist auf einen anderen Namen ausgestellt: prüfen Sie den Hostnamen, oder verwenden Sie den Namen aus dem Zertifikat</translation>
    </message>
    <message>
        <source>the server&apos;s certificate has expired: the world&apos;s administrators must renew it</source>
        <translation>das Zertifikat des Servers ist abgelaufen: die Betreiber der Welt müssen es erneuern</translation>
    </message>
    <message>
        <source>the server&apos;s certificate is not valid yet: check this computer&apos;s date and time</source>
        <translation>das Zertifikat des Servers ist noch nicht gültig: prüfen Sie Datum und Uhrzeit dieses Computers</translation>
    </message>
    <message>
        <source>the server&apos;s certificate is not one this computer trusts</source>
        <translation>das Zertifikat des Servers ist keines, dem dieser Computer vertraut</translation>
    </message>
    <message>
        <source>Details: %1</source>
        <translation>Einzelheiten: %1</translation>
    </message>
</context>
<context>
    <name>ConnectionTestDialog</name>
    <message>
        <source>Test Connection</source>
        <translation>Verbindung testen</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>Test &amp;Again</source>
        <translation>&amp;Erneut testen</translation>
    </message>
    <message>
        <source>Test the same host and port once more (Alt+A)</source>
        <translation>Denselben Host und Port noch einmal testen (Alt+E)</translation>
    </message>
    <message>
        <source>The world %1: %2, port %3, secure (TLS)</source>
        <translation>Die Welt %1: %2, Port %3, sicher (TLS)</translation>
    </message>
    <message>
        <source>The world %1: %2, port %3</source>
        <translation>Die Welt %1: %2, Port %3</translation>
    </message>
    <message>
        <source>Test Connection: %1</source>
        <translation>Verbindung testen: %1</translation>
    </message>
    <message>
        <source>Testing…</source>
        <translation>Wird getestet…</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Anhalten</translation>
    </message>
    <message>
        <source>Stop the test (Escape)</source>
        <translation>Den Test anhalten (Esc)</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Close this window (Escape)</source>
        <translation>Dieses Fenster schließen (Esc)</translation>
    </message>
    <message>
        <source>Stopped before an answer came.</source>
        <translation>Angehalten, bevor eine Antwort kam.</translation>
    </message>
</context>
<context>
    <name>FolderField</name>
    <message>
        <source>The folder begins with a space, which the client skips: it would look for %1 instead. Remove the space.</source>
        <translation>Der Ordner beginnt mit einem Leerzeichen, das der Client überspringt: Er würde stattdessen %1 suchen. Entfernen Sie das Leerzeichen.</translation>
    </message>
    <message>
        <source>The folder %1 does not exist: the client will complain about it at every start. Create it, or choose another.</source>
        <translation>Den Ordner %1 gibt es nicht: Der Client wird sich bei jedem Start darüber beschweren. Legen Sie ihn an, oder wählen Sie einen anderen.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; was not taken: %2</source>
        <translation>Der Ordner „%1“ wurde nicht übernommen: %2</translation>
    </message>
    <message>
        <source>its name holds a line break (shown as %1), which would add a command of its own to the startup script. Rename the folder, or choose another.</source>
        <translation>Sein Name enthält einen Zeilenumbruch (angezeigt als %1), der dem Startskript einen eigenen Befehl hinzufügen würde. Benennen Sie den Ordner um, oder wählen Sie einen anderen.</translation>
    </message>
    <message>
        <source>its name is not valid UTF-8, and would be saved changed. Type the path into the field instead.</source>
        <translation>Sein Name ist kein gültiges UTF-8 und würde verändert gespeichert. Tippen Sie den Pfad stattdessen in das Feld.</translation>
    </message>
    <message>
        <source>Choose the script folder</source>
        <translation>Skriptordner wählen</translation>
    </message>
</context>
<context>
    <name>SaveReviewDialog</name>
    <message>
        <source>Review Before Save</source>
        <translation>Vor dem Speichern prüfen</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Lines Save changes</source>
        <translation>Zeilen, die Speichern ändert</translation>
    </message>
    <message>
        <source>Lines marked - are removed, lines marked + are added; the numbers are the line&apos;s in the file now and after the Save</source>
        <translation>Mit - markierte Zeilen fallen weg, mit + markierte kommen hinzu; die Nummern sind die der Zeile in der Datei jetzt und nach dem Speichern</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Back to the window (Escape)</source>
        <translation>Zurück zum Fenster (Esc)</translation>
    </message>
    <message>
        <source>Save would change nothing: ~/.wevelrc and the files it loads would stay exactly as they are.</source>
        <translation>Speichern würde nichts ändern: ~/.wevelrc und die Dateien, die es lädt, blieben genau, wie sie sind.</translation>
    </message>
    <message>
        <source>Save would change %1: %2.</source>
        <translation>Speichern würde %1 ändern: %2.</translation>
    </message>
    <message>
        <source>1 file</source>
        <translation>1 Datei</translation>
    </message>
    <message numerus="yes">
        <source>%n files</source>
        <translation>
            <numerusform>%n Datei</numerusform>
            <numerusform>%n Dateien</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 (a new file): %2</source>
        <translation>%1 (eine neue Datei): %2</translation>
    </message>
    <message>
        <source>1 line removed</source>
        <translation>1 Zeile entfernt</translation>
    </message>
    <message numerus="yes">
        <source>%n lines removed</source>
        <translation>
            <numerusform>%n Zeile entfernt</numerusform>
            <numerusform>%n Zeilen entfernt</numerusform>
        </translation>
    </message>
    <message>
        <source>1 line added</source>
        <translation>1 Zeile hinzugefügt</translation>
    </message>
    <message numerus="yes">
        <source>%n lines added</source>
        <translation>
            <numerusform>%n Zeile hinzugefügt</numerusform>
            <numerusform>%n Zeilen hinzugefügt</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, %2</source>
        <comment>lines removed, lines added</comment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>Another program has changed ~/.wevelrc or a file it loads since the window read it: Save will put your changes into that version, so what it writes may differ from the lines below.</source>
        <translation>Ein anderes Programm hat ~/.wevelrc oder eine Datei, die es lädt, geändert, seit das Fenster sie gelesen hat: Speichern fügt Ihre Änderungen in jene Fassung ein, daher kann das Geschriebene von den Zeilen unten abweichen.</translation>
    </message>
</context>
<context>
    <name>SessionWords</name>
    <message>
        <source>without a name</source>
        <translation>ohne Namen</translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation>„%1“</translation>
    </message>
    <message>
        <source>Replace a read-only script?</source>
        <translation>Ein schreibgeschütztes Skript ersetzen?</translation>
    </message>
    <message>
        <source>%1 is read-only: its owner has no permission to write it.

Save replaces it all the same, and the new script stays read-only.</source>
        <translation>%1 ist schreibgeschützt: Sein Eigentümer darf es nicht schreiben.

Speichern ersetzt es trotzdem, und das neue Skript bleibt schreibgeschützt.</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Ersetzen</translation>
    </message>
    <message>
        <source>1 other name (a hard link)</source>
        <translation>einen weiteren Namen (einen harten Link)</translation>
    </message>
    <message numerus="yes">
        <source>%n other names (hard links)</source>
        <translation>
            <numerusform>%n weiteren Namen (einen harten Link)</numerusform>
            <numerusform>%n weitere Namen (harte Links)</numerusform>
        </translation>
    </message>
    <message>
        <source>Save a script that has other names?</source>
        <translation>Ein Skript mit weiteren Namen speichern?</translation>
    </message>
    <message>
        <source>%1 has %2. Save writes the script as a new file, so that a crash can never leave it half written; the other names will keep the former content.</source>
        <translation>%1 hat %2. Speichern schreibt das Skript als neue Datei, damit ein Absturz es nie halb geschrieben zurücklässt; die weiteren Namen behalten den bisherigen Inhalt.</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save without a backup?</source>
        <translation>Ohne Sicherungskopie speichern?</translation>
    </message>
    <message>
        <source>The former script cannot be kept as %1: %2 stands there, and Save does not replace it.

Save without a backup, or go back to the window and move it out of the way first.</source>
        <translation>Das bisherige Skript kann nicht als %1 aufbewahrt werden: Dort steht %2, und Speichern ersetzt es nicht.

Speichern Sie ohne Sicherungskopie, oder gehen Sie zurück zum Fenster und räumen Sie es zuerst beiseite.</translation>
    </message>
    <message>
        <source>Save &amp;Without Backup</source>
        <translation>&amp;Ohne Sicherungskopie speichern</translation>
    </message>
    <message>
        <source>%1 is empty now; wevelconf read %2 lines from it.</source>
        <translation>%1 ist jetzt leer; wevelconf hat %2 Zeilen daraus gelesen.</translation>
    </message>
    <message>
        <source>%1 now holds only the first %2 of the %3 lines wevelconf read from it (%4 of %5 bytes).</source>
        <translation>%1 enthält jetzt nur noch die ersten %2 der %3 Zeilen, die wevelconf daraus gelesen hat (%4 von %5 Bytes).</translation>
    </message>
    <message>
        <source>%1 now ends in the middle of a line, after %2 lines (%3 bytes; wevelconf read %4 lines, %5 bytes).</source>
        <translation>%1 endet jetzt mitten in einer Zeile, nach %2 Zeilen (%3 Bytes; wevelconf hat %4 Zeilen gelesen, %5 Bytes).</translation>
    </message>
    <message>
        <source>%1 now has %2 lines where wevelconf read %3 (%4 of %5 bytes), and the last line it read is gone.</source>
        <translation>%1 hat jetzt %2 Zeilen, wo wevelconf %3 gelesen hat (%4 von %5 Bytes), und die zuletzt gelesene Zeile fehlt.</translation>
    </message>
    <message>
        <source>Script half written by another program?</source>
        <translation>Skript von einem anderen Programm halb geschrieben?</translation>
    </message>
    <message>
        <source>Another program may be writing it right now, or have stopped halfway. Merging your changes into it would lose the rest of your script.</source>
        <translation>Vielleicht schreibt ein anderes Programm es gerade oder hat auf halbem Weg aufgehört. Ihre Änderungen dort einzufügen, würde den Rest Ihres Skripts verlieren.</translation>
    </message>
    <message>
        <source>Keep the Window&apos;s Script saves the script as this window shows it, and keeps the one wevelconf read as %1.bak. Merge into It keeps their version as it is now, with your changes.</source>
        <translation>„Skript des Fensters behalten“ speichert das Skript so, wie dieses Fenster es zeigt, und bewahrt das von wevelconf gelesene als %1.bak auf. „In ihre Fassung einfügen“ behält deren Fassung, wie sie jetzt ist, mit Ihren Änderungen.</translation>
    </message>
    <message>
        <source>&amp;Keep the Window&apos;s Script</source>
        <translation>Skript des &amp;Fensters behalten</translation>
    </message>
    <message>
        <source>Merge &amp;into It</source>
        <translation>&amp;In ihre Fassung einfügen</translation>
    </message>
    <message>
        <source>none</source>
        <translation>leer</translation>
    </message>
    <message>
        <source>hidden</source>
        <translation>verborgen</translation>
    </message>
    <message>
        <source>type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>character</source>
        <translation>Charakter</translation>
    </message>
    <message>
        <source>password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>host</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>file</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>%1 yours %2, theirs %3</source>
        <translation>%1: Ihr Wert %2, der andere %3</translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>und %n weiteres</numerusform>
            <numerusform>und %n weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: yours %2, theirs %3</source>
        <translation>%1: Ihr Wert %2, der andere %3</translation>
    </message>
    <message>
        <source>the world %1: you deleted it, they changed it</source>
        <translation>die Welt %1: von Ihnen gelöscht, vom anderen Programm geändert</translation>
    </message>
    <message>
        <source>the world %1: you changed it, they deleted it</source>
        <translation>die Welt %1: von Ihnen geändert, vom anderen Programm gelöscht</translation>
    </message>
    <message>
        <source>the world %1: changed by both</source>
        <translation>die Welt %1: von beiden geändert</translation>
    </message>
    <message>
        <source>the world %1, changed by both: %2</source>
        <translation>die Welt %1, von beiden geändert: %2</translation>
    </message>
    <message>
        <source>Changed by another program too</source>
        <translation>Auch von einem anderen Programm geändert</translation>
    </message>
    <message>
        <source>%1 has been changed by another program since wevelconf read it. Your other changes go into its version as they are; these were changed on both sides:</source>
        <translation>%1 wurde von einem anderen Programm geändert, seit wevelconf es gelesen hat. Ihre übrigen Änderungen werden in seine Fassung übernommen; diese wurden auf beiden Seiten geändert:</translation>
    </message>
    <message>
        <source>Keep Mine saves yours for these; Keep Theirs keeps theirs. Reload drops all of this window&apos;s changes, and their undo, and shows the script as it is now. A Save keeps the version now on disk as %1.bak.</source>
        <translation>„Meine behalten“ speichert hier Ihre Werte, „Die anderen behalten“ die des anderen Programms. „Neu laden“ verwirft alle Änderungen dieses Fensters samt ihrem Rückgängigmachen und zeigt das Skript, wie es jetzt ist. Speichern bewahrt die Fassung, die jetzt auf dem Datenträger liegt, als %1.bak auf.</translation>
    </message>
    <message>
        <source>Keep &amp;Mine</source>
        <translation>&amp;Meine behalten</translation>
    </message>
    <message>
        <source>Keep &amp;Theirs</source>
        <translation>&amp;Die anderen behalten</translation>
    </message>
    <message>
        <source>&amp;Reload from Disk</source>
        <translation>&amp;Neu laden</translation>
    </message>
    <message>
        <source>Save a script the client stops reading early?</source>
        <translation>Ein Skript speichern, das der Client früh zu lesen aufhört?</translation>
    </message>
    <message>
        <source>Another program changed %1, and the client now stops reading it at line %2, &quot;%3&quot;, which is not a command. Nothing below that line takes effect: worlds and settings the window shows there are not read, and the client connects first to the first world above it.

Save puts your changes above that line all the same.</source>
        <translation>Ein anderes Programm hat %1 geändert, und der Client liest es jetzt nur bis Zeile %2, „%3“: Sie ist kein Befehl. Nichts unter dieser Zeile wirkt: Welten und Einstellungen, die das Fenster dort zeigt, werden nicht gelesen, und der Client verbindet sich zuerst mit der ersten Welt darüber.

Speichern setzt Ihre Änderungen trotzdem über diese Zeile.</translation>
    </message>
    <message>
        <source>Save without the lock?</source>
        <translation>Ohne Sperre speichern?</translation>
    </message>
    <message>
        <source>wevelconf %1.

The lock keeps the Saves of two wevelconf windows from running into each other. Save without it only when no other wevelconf window is saving this script.</source>
        <translation>wevelconf %1.

Die Sperre verhindert, dass sich das Speichern zweier wevelconf-Fenster überschneidet. Speichern Sie ohne sie nur, wenn kein anderes wevelconf-Fenster dieses Skript speichert.</translation>
    </message>
    <message>
        <source>Save &amp;Unlocked</source>
        <translation>&amp;Ohne Sperre speichern</translation>
    </message>
    <message>
        <source>Save without the script&apos;s attributes?</source>
        <translation>Ohne die Attribute des Skripts speichern?</translation>
    </message>
    <message>
        <source>wevelconf %1.

The new script would lack %2.</source>
        <translation>wevelconf %1.

Dem neuen Skript würde %2 fehlen.</translation>
    </message>
    <message>
        <source>Its access list (ACL) would be gone: who may read the passwords in it would then follow its permissions alone.</source>
        <translation>Seine Zugriffsliste (ACL) ginge verloren: Wer die Passwörter darin lesen darf, folgte dann allein seinen Zugriffsrechten.</translation>
    </message>
    <message>
        <source>Save &amp;Without Them</source>
        <translation>&amp;Ohne sie speichern</translation>
    </message>
    <message>
        <source>Another wevelconf window is saving %1. This Save goes on once that one is done.</source>
        <translation>Ein anderes wevelconf-Fenster speichert gerade %1. Dieses Speichern geht weiter, sobald jenes fertig ist.</translation>
    </message>
    <message>
        <source>Waiting for Another Window</source>
        <translation>Warten auf ein anderes Fenster</translation>
    </message>
    <message>
        <source>&amp;Stop Waiting</source>
        <translation>Warten &amp;beenden</translation>
    </message>
    <message>
        <source>Remove the mark as root (chattr -i, or chattr -a), then save again</source>
        <translation>Entfernen Sie die Markierung als root (chattr -i oder chattr -a) und speichern Sie dann erneut</translation>
    </message>
    <message>
        <source>Save again and choose to save without them, or have them removed from the script first</source>
        <translation>Speichern Sie erneut und wählen Sie, ohne sie zu speichern, oder lassen Sie sie zuerst vom Skript entfernen</translation>
    </message>
    <message>
        <source>Make room on the disk, then save again</source>
        <translation>Schaffen Sie Platz auf dem Datenträger und speichern Sie dann erneut</translation>
    </message>
    <message>
        <source>The script is larger than the file-size limit wevelconf runs under (ulimit -f): raise the limit, then save again</source>
        <translation>Das Skript ist größer als die Dateigrößengrenze, unter der wevelconf läuft (ulimit -f): Heben Sie die Grenze an und speichern Sie dann erneut</translation>
    </message>
    <message>
        <source>Fix the permissions of %1, then save again</source>
        <translation>Korrigieren Sie die Zugriffsrechte von %1 und speichern Sie dann erneut</translation>
    </message>
    <message>
        <source>The disk that holds %1 is mounted read-only: save again once it can be written</source>
        <translation>Der Datenträger mit %1 ist schreibgeschützt eingehängt: Speichern Sie erneut, sobald er beschreibbar ist</translation>
    </message>
    <message>
        <source>Check that the folder %1 exists, then save again</source>
        <translation>Prüfen Sie, ob der Ordner %1 existiert, und speichern Sie dann erneut</translation>
    </message>
    <message>
        <source>Save again once the other window is done</source>
        <translation>Speichern Sie erneut, sobald das andere Fenster fertig ist</translation>
    </message>
    <message>
        <source>Fix the cause, then save again</source>
        <translation>Beheben Sie die Ursache und speichern Sie dann erneut</translation>
    </message>
    <message>
        <source>Not saved: %1 holds a line break (shown as %2), which would add a command of its own to %3. Remove it and save again.</source>
        <translation>Nicht gespeichert: %1 enthält einen Zeilenumbruch (angezeigt als %2), der %3 einen eigenen Befehl hinzufügen würde. Entfernen Sie ihn und speichern Sie erneut.</translation>
    </message>
    <message>
        <source>Not saved: the script folder ends in a backslash, which would join the &quot;/lcd&quot; line of %1 to the line after it. Remove the backslash and save again.</source>
        <translation>Nicht gespeichert: Der Skriptordner endet auf einen Backslash, der die Zeile „/lcd“ in %1 mit der folgenden Zeile verbinden würde. Entfernen Sie den Backslash und speichern Sie erneut.</translation>
    </message>
    <message>
        <source>Not saved: the script folder begins with a space, which the client would not read as part of the folder in %1. Remove the space and save again.</source>
        <translation>Nicht gespeichert: Der Skriptordner beginnt mit einem Leerzeichen, das der Client in %1 nicht als Teil des Ordners lesen würde. Entfernen Sie das Leerzeichen und speichern Sie erneut.</translation>
    </message>
    <message>
        <source>Not saved: the script folder ends with a space, which the client would not read as part of the folder in %1. Remove the space and save again.</source>
        <translation>Nicht gespeichert: Der Skriptordner endet mit einem Leerzeichen, das der Client in %1 nicht als Teil des Ordners lesen würde. Entfernen Sie das Leerzeichen und speichern Sie erneut.</translation>
    </message>
    <message>
        <source>Not saved: the template built into wevelconf cannot be read, so %1 has not been created. Reinstall wevelconf.</source>
        <translation>Nicht gespeichert: Die in wevelconf eingebaute Vorlage kann nicht gelesen werden, daher wurde %1 nicht angelegt. Installieren Sie wevelconf neu.</translation>
    </message>
    <message>
        <source>Not saved: wevelconf %1, so %2 has not been changed. Fix the cause, then save again; or Cancel to quit without saving.</source>
        <translation>Nicht gespeichert: wevelconf meldet: %1. %2 wurde nicht geändert. Beheben Sie die Ursache und speichern Sie erneut, oder brechen Sie ab, um ohne Speichern zu beenden.</translation>
    </message>
    <message>
        <source>%1 is %2</source>
        <translation>%1 ist %2</translation>
    </message>
    <message>
        <source>%1 leads to %2, which is %3</source>
        <translation>%1 führt zu %2, und das ist %3</translation>
    </message>
    <message>
        <source>Not saved: %1, not a script. Save replaces only a file, never a folder, pipe, socket or device, so nothing has been changed. Move it out of the way (or make ~/.wevelrc a link to your script), then save again; or Cancel to quit without saving.</source>
        <translation>Nicht gespeichert: %1, kein Skript. Speichern ersetzt nur eine Datei, nie einen Ordner, eine Pipe, einen Socket oder ein Gerät; es wurde also nichts geändert. Räumen Sie es beiseite (oder machen Sie ~/.wevelrc zu einem Link auf Ihr Skript) und speichern Sie dann erneut; oder brechen Sie ab, um ohne Speichern zu beenden.</translation>
    </message>
    <message>
        <source>Not saved: the folder %1 does not exist, so %2 cannot be written (%3). Check that HOME names your home folder, or create the folder, then save again; or Cancel to quit without saving.</source>
        <translation>Nicht gespeichert: Der Ordner %1 existiert nicht, daher kann %2 nicht geschrieben werden (%3). Prüfen Sie, ob HOME Ihren persönlichen Ordner nennt, oder legen Sie den Ordner an und speichern Sie dann erneut; oder brechen Sie ab, um ohne Speichern zu beenden.</translation>
    </message>
    <message>
        <source>Not saved: %1 was changed by another program, and wevelconf %2, so it has not been changed. Fix the cause, then save again; or Cancel to quit without saving.</source>
        <translation>Nicht gespeichert: %1 wurde von einem anderen Programm geändert, und wevelconf meldet: %2. Es wurde daher nicht geändert. Beheben Sie die Ursache und speichern Sie dann erneut; oder brechen Sie ab, um ohne Speichern zu beenden.</translation>
    </message>
    <message>
        <source>it is %1, not a file</source>
        <translation>es ist %1, keine Datei</translation>
    </message>
    <message>
        <source>the folder %1 does not exist</source>
        <translation>den Ordner %1 gibt es nicht</translation>
    </message>
    <message>
        <source>it is no longer there</source>
        <translation>es ist nicht mehr da</translation>
    </message>
    <message>
        <source>Not saved: a change belongs in %1, which the script loads, but %2, so no file has been changed. Fix the cause, then save again; or Cancel to quit without saving.</source>
        <translation>Nicht gespeichert: Eine Änderung gehört in %1, das das Skript lädt, aber %2; daher wurde keine Datei geändert. Beheben Sie die Ursache und speichern Sie erneut, oder beenden Sie mit Abbrechen ohne zu speichern.</translation>
    </message>
    <message>
        <source>Not saved: wevelconf %1, so no file has been changed. %2; or Cancel to quit without saving.</source>
        <translation>Nicht gespeichert: wevelconf %1, daher wurde keine Datei geändert. %2; oder beenden Sie mit Abbrechen ohne zu speichern.</translation>
    </message>
    <message>
        <source>Not saved: wevelconf %1, so %2 has not been changed. %3; or Cancel to quit without saving.</source>
        <translation>Nicht gespeichert: wevelconf meldet: %1, daher wurde %2 nicht geändert. %3; oder brechen Sie ab, um ohne Speichern zu beenden.</translation>
    </message>
    <message>
        <source>Saved, but not for certain: %2 was written, but wevelconf %1, so the change may be lost if the computer stops now. Save again, or Cancel to keep it as it is.</source>
        <translation>Gespeichert, aber nicht sicher: %2 wurde geschrieben, doch wevelconf meldet: %1. Die Änderung kann verloren gehen, wenn der Rechner jetzt ausfällt. Speichern Sie erneut, oder brechen Sie ab, um es so zu lassen.</translation>
    </message>
    <message>
        <source>Reloaded ~/.wevelrc as another program left it: this window&apos;s changes were dropped, and cannot be undone. Make them again if you still want them.</source>
        <translation>~/.wevelrc wurde neu geladen, wie ein anderes Programm es hinterlassen hat: Die Änderungen dieses Fensters sind verworfen und lassen sich nicht rückgängig machen. Nehmen Sie sie erneut vor, wenn Sie sie noch wollen.</translation>
    </message>
    <message>
        <source>%1 is %2, not a script: wevelconf cannot read it, and Save will not replace it. The window shows the starting values. Cancel, move it out of the way (or make ~/.wevelrc a link to your script), and start wevelconf again.</source>
        <translation>%1 ist %2, kein Skript: wevelconf kann es nicht lesen, und Speichern ersetzt es nicht. Das Fenster zeigt die Anfangswerte. Brechen Sie ab, räumen Sie es beiseite (oder machen Sie ~/.wevelrc zu einem Link auf Ihr Skript) und starten Sie wevelconf erneut.</translation>
    </message>
    <message>
        <source>Could not read the startup script: %1. The window shows the starting values; Save would replace the script with them, so Cancel unless that is what you want.</source>
        <translation>Das Startskript konnte nicht gelesen werden: %1. Das Fenster zeigt die Anfangswerte; Speichern würde das Skript durch sie ersetzen. Brechen Sie also ab, wenn Sie das nicht wollen.</translation>
    </message>
    <message>
        <source>~/.wevelrc does not exist yet: the window shows the client&apos;s defaults, and Save will create it, readable by you alone.</source>
        <translation>~/.wevelrc gibt es noch nicht: Das Fenster zeigt die Vorgaben des Clients, und Speichern legt die Datei an, nur für Sie lesbar.</translation>
    </message>
    <message>
        <source>The client stops reading ~/.wevelrc at line %1, &quot;%2&quot;, which is not a command (a comment must begin at the very start of its line). Nothing below it takes effect: the window shows what the client reads, and Save keeps the rest as it is.</source>
        <translation>Der Client hört in Zeile %1 von ~/.wevelrc auf zu lesen: „%2“ ist kein Befehl (ein Kommentar muss ganz am Anfang seiner Zeile beginnen). Was darunter steht, bleibt ohne Wirkung: Das Fenster zeigt, was der Client liest, und Speichern lässt den Rest, wie er ist.</translation>
    </message>
    <message>
        <source>line %1 of %2</source>
        <translation>Zeile %1 von %2</translation>
    </message>
    <message>
        <source>%1 (loaded at %2) does not exist: the client says so and goes on without it.</source>
        <translation>%1 (geladen in %2) gibt es nicht: Der Client meldet das und macht ohne sie weiter.</translation>
    </message>
    <message>
        <source>%1 (loaded at %2) cannot be read (%3): its worlds are not shown.</source>
        <translation>%1 (geladen in %2) kann nicht gelesen werden (%3): Ihre Welten werden nicht gezeigt.</translation>
    </message>
    <message>
        <source>%1 (loaded at %2) loads itself round a loop: the client loads it again and again until it gives up; its worlds are shown once.</source>
        <translation>%1 (geladen in %2) lädt sich über eine Schleife selbst: Der Client lädt sie immer wieder, bis er aufgibt; ihre Welten werden einmal gezeigt.</translation>
    </message>
    <message>
        <source>Worlds may also come from &quot;%1&quot; (%2), which wevelconf cannot read: it names its file only when the client runs it.</source>
        <translation>Welten können auch aus „%1“ (%2) kommen, das wevelconf nicht lesen kann: Es nennt seine Datei erst, wenn der Client es ausführt.</translation>
    </message>
    <message>
        <source>The client stops reading %1 at line %2, &quot;%3&quot;, which is not a command; the rest of that file takes no effect.</source>
        <translation>Der Client hört in Zeile %2 auf, %1 zu lesen: „%3“ ist kein Befehl; der Rest dieser Datei wirkt nicht.</translation>
    </message>
    <message>
        <source>turn on %1</source>
        <translation>%1: ein</translation>
    </message>
    <message>
        <source>turn off %1</source>
        <translation>%1: aus</translation>
    </message>
    <message>
        <source>set %1 to %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>change %1</source>
        <translation>%1: geändert</translation>
    </message>
    <message>
        <source>duplicate the world as %1</source>
        <translation>Welt als %1 duplizieren</translation>
    </message>
    <message>
        <source>paste the world %1</source>
        <translation>die Welt %1 einfügen</translation>
    </message>
    <message numerus="yes">
        <source>paste %n worlds</source>
        <translation>
            <numerusform>%n Welt einfügen</numerusform>
            <numerusform>%n Welten einfügen</numerusform>
        </translation>
    </message>
    <message>
        <source>add the world %1</source>
        <translation>Welt %1 hinzufügen</translation>
    </message>
    <message>
        <source>edit the world %1</source>
        <translation>Welt %1 bearbeiten</translation>
    </message>
    <message>
        <source>delete the world %1</source>
        <translation>Welt %1 löschen</translation>
    </message>
    <message>
        <source>move the world %1 up</source>
        <translation>Welt %1 nach oben verschieben</translation>
    </message>
    <message>
        <source>move the world %1 down</source>
        <translation>Welt %1 nach unten verschieben</translation>
    </message>
    <message>
        <source>move the world %1</source>
        <translation>Welt %1 verschieben</translation>
    </message>
    <message>
        <source>A Save stopped midway has been finished: %1 now hold all of its changes.</source>
        <translation>Ein mittendrin abgebrochenes Speichern wurde zu Ende geführt: %1 enthalten jetzt alle seine Änderungen.</translation>
    </message>
    <message>
        <source>A Save stopped midway could not be finished, so %1 have been put back as they were before it, from its backups. Make its changes again if you still want them.</source>
        <translation>Ein mittendrin abgebrochenes Speichern ließ sich nicht zu Ende führen, daher wurden %1 aus seinen Sicherungen so wiederhergestellt, wie sie davor waren. Nehmen Sie seine Änderungen erneut vor, wenn Sie sie noch wollen.</translation>
    </message>
    <message>
        <source>A Save stopped midway could not be finished, and not every file could be put back: wevelconf %1. Compare %2 with their backups (.bak) before saving.</source>
        <translation>Ein mittendrin abgebrochenes Speichern ließ sich nicht zu Ende führen, und nicht jede Datei konnte wiederhergestellt werden: wevelconf meldet: %1. Vergleichen Sie %2 mit ihren Sicherungen (.bak), bevor Sie speichern.</translation>
    </message>
    <message>
        <source>%1 (loaded at %2) is nested deeper than the client goes: it refuses its commands (&quot;recursion count exceeded&quot;), so neither its worlds nor those of the files it loads are defined.</source>
        <translation>%1 (geladen in %2) ist tiefer verschachtelt, als der Client geht: Er verweigert ihre Befehle („recursion count exceeded“), daher sind weder ihre Welten noch die der Dateien, die sie lädt, definiert.</translation>
    </message>
    <message>
        <source>%1 (loaded at %2) is a stream the client reads as it runs, which wevelconf does not follow: its worlds are not shown, and Save never writes it.</source>
        <translation>%1 (geladen in %2) ist ein Datenstrom, den der Client beim Laufen liest und dem wevelconf nicht folgt: Seine Welten werden nicht gezeigt, und Speichern schreibt ihn nie.</translation>
    </message>
    <message>
        <source>Unsaved Changes Kept</source>
        <translation>Ungespeicherte Änderungen aufbewahrt</translation>
    </message>
    <message>
        <source>Unsaved changes from %1 were kept when wevelconf was ended.</source>
        <translation>Ungespeicherte Änderungen vom %1 wurden aufbewahrt, als wevelconf beendet wurde.</translation>
    </message>
    <message>
        <source>Recover makes them again here, as changes you can undo; Save then writes them. Discard deletes them. Later keeps them in %1 for the next start.</source>
        <translation>Wiederherstellen nimmt sie hier wieder vor, als Änderungen, die Sie rückgängig machen können; Speichern schreibt sie dann. Verwerfen löscht sie. Später bewahrt sie in %1 für den nächsten Start auf.</translation>
    </message>
    <message>
        <source>&amp;Recover</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>&amp;Later</source>
        <translation>&amp;Später</translation>
    </message>
    <message>
        <source>the %1 has been changed since by another program</source>
        <translation>%1 wurde inzwischen von einem anderen Programm geändert</translation>
    </message>
    <message>
        <source>the world %1 they change is no longer there as they found it</source>
        <translation>die Welt %1, die sie ändern, ist nicht mehr so da, wie sie sie vorfanden</translation>
    </message>
    <message>
        <source>Unsaved changes from %1 were kept when wevelconf was ended, but they no longer fit ~/.wevelrc: %2. They were not applied, and stay in %3 for you to look at.</source>
        <translation>Ungespeicherte Änderungen vom %1 wurden aufbewahrt, als wevelconf beendet wurde, aber sie passen nicht mehr zu ~/.wevelrc: %2. Sie wurden nicht übernommen und bleiben in %3, damit Sie sie ansehen können.</translation>
    </message>
    <message>
        <source>Unsaved changes were kept when wevelconf was ended, but they cannot be read (%1). They were not applied, and the file stays as it is.</source>
        <translation>Ungespeicherte Änderungen wurden aufbewahrt, als wevelconf beendet wurde, aber sie lassen sich nicht lesen (%1). Sie wurden nicht übernommen, und die Datei bleibt, wie sie ist.</translation>
    </message>
    <message>
        <source>The unsaved changes from %1 are made again: look them over, then Save, or undo them.</source>
        <translation>Die ungespeicherten Änderungen vom %1 sind wieder vorgenommen: Sehen Sie sie durch, dann speichern Sie oder machen sie rückgängig.</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Two worlds the client holds as one</source>
        <translation>Zwei Welten, die der Client als eine hält</translation>
    </message>
    <message>
        <source>A world named %1 is already in the list. The client does not tell capital from small letters in world names: it keeps one world of the two, with the later line&apos;s host and port and the other fields merged.</source>
        <translation>Eine Welt namens %1 steht schon in der Liste. Der Client unterscheidet in Weltnamen nicht zwischen Groß- und Kleinbuchstaben: Er behält von beiden eine Welt, mit Host und Port der späteren Zeile und den übrigen Feldern zusammengeführt.</translation>
    </message>
    <message>
        <source>&amp;Choose Another Name</source>
        <translation>&amp;Anderen Namen wählen</translation>
    </message>
    <message>
        <source>%1 is defined in %2, which you cannot change: choose another name for this world.</source>
        <translation>%1 ist in %2 definiert, das Sie nicht ändern können: Wählen Sie für diese Welt einen anderen Namen.</translation>
    </message>
    <message>
        <source>Replace the World makes %1 this world, as the client would hold it: %2.</source>
        <translation>„Welt ersetzen“ macht %1 zu dieser Welt, so wie der Client sie halten würde: %2.</translation>
    </message>
    <message>
        <source>&amp;Replace the World</source>
        <translation>Welt &amp;ersetzen</translation>
    </message>
    <message>
        <source>%1 becomes: %2</source>
        <translation>%1 wird zu: %2</translation>
    </message>
    <message>
        <source>Pasted worlds have the names of worlds in the list, in the same or another letter case. The client does not tell capital from small letters in world names: it keeps one world of two, with the later line&apos;s host and port and the other fields merged.</source>
        <translation>Eingefügte Welten tragen die Namen von Welten der Liste, in gleicher oder anderer Groß- und Kleinschreibung. Der Client unterscheidet in Weltnamen nicht zwischen Groß- und Kleinbuchstaben: Er behält von zweien eine Welt, mit Host und Port der späteren Zeile und den übrigen Feldern zusammengeführt.</translation>
    </message>
    <message>
        <source>Replace the Worlds merges them into the worlds of the list, as above. Paste under New Names adds them as worlds of their own, each under a name no world has.</source>
        <translation>„Welten ersetzen“ führt sie wie oben mit den Welten der Liste zusammen. „Unter neuen Namen einfügen“ fügt sie als eigene Welten hinzu, jede unter einem Namen, den keine Welt hat.</translation>
    </message>
    <message>
        <source>&amp;Replace the Worlds</source>
        <translation>Welten &amp;ersetzen</translation>
    </message>
    <message>
        <source>Paste under &amp;New Names</source>
        <translation>Unter &amp;neuen Namen einfügen</translation>
    </message>
    <message>
        <source>&amp;Back to the Window</source>
        <translation>&amp;Zurück zum Fenster</translation>
    </message>
    <message>
        <source>Passwords in a file others can read?</source>
        <translation>Passwörter in einer Datei, die andere lesen können?</translation>
    </message>
    <message>
        <source>This Save writes a password into a file that other users of this computer may read: %1.</source>
        <translation>Dieses Speichern schreibt ein Passwort in eine Datei, die andere Benutzer dieses Computers lesen dürfen: %1.</translation>
    </message>
    <message>
        <source>The client itself warns of a file that holds passwords and is readable by others. Readable by You Alone takes the permission to read it, and the backup this Save makes of it, from your group and from everyone else; Save as It Is leaves its permissions alone.</source>
        <translation>Der Client selbst warnt vor einer Datei, die Passwörter enthält und für andere lesbar ist. „Nur für Sie lesbar“ nimmt Ihrer Gruppe und allen anderen das Recht, sie und die Sicherungskopie, die dieses Speichern von ihr anlegt, zu lesen; „So speichern“ lässt ihre Rechte, wie sie sind.</translation>
    </message>
    <message>
        <source>Readable by &amp;You Alone</source>
        <translation>Nur für &amp;Sie lesbar</translation>
    </message>
    <message>
        <source>Save as It &amp;Is</source>
        <translation>&amp;So speichern</translation>
    </message>
    <message>
        <source>line %1, &quot;%2&quot; (%3)</source>
        <translation>Zeile %1, „%2“ (%3)</translation>
    </message>
    <message>
        <source>With the matching style %1 the client would refuse these triggers of ~/.wevelrc at its next start: %2. Give them a style of their own (-mglob), or keep the style.</source>
        <translation>Mit dem Mustervergleich %1 würde der Client beim nächsten Start diese Trigger von ~/.wevelrc ablehnen: %2. Geben Sie ihnen einen eigenen Mustervergleich (-mglob), oder behalten Sie den bisherigen.</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>The client cannot connect to these worlds as they stand: %1.</source>
        <translation>Zu diesen Welten kann der Client so, wie sie sind, keine Verbindung aufbauen: %1.</translation>
    </message>
    <message>
        <source>Holds passwords, so now readable by you alone: %1.</source>
        <translation>Enthält Passwörter und ist daher jetzt nur für Sie lesbar: %1.</translation>
    </message>
    <message>
        <source>Holds passwords and stays readable by other users, as you chose: %1.</source>
        <translation>Enthält Passwörter und bleibt, wie Sie es gewählt haben, für andere Benutzer lesbar: %1.</translation>
    </message>
    <message>
        <source>Worlds may also come from &quot;%1&quot; (%2), which wevelconf does not run: the client defines them only as it runs the script, so the world it connects to first may be another than the one marked.</source>
        <translation>Welten können auch aus „%1“ (%2) kommen, das wevelconf nicht ausführt: Der Client definiert sie erst beim Ausführen des Skripts, daher ist die Welt, mit der er sich zuerst verbindet, vielleicht eine andere als die markierte.</translation>
    </message>
    <message>
        <source>on</source>
        <translation>ein</translation>
    </message>
    <message>
        <source>off</source>
        <translation>aus</translation>
    </message>
    <message>
        <source>%1, now %2</source>
        <translation>%1, jetzt %2</translation>
    </message>
    <message>
        <source>the world %1 back</source>
        <translation>die Welt %1 wieder da</translation>
    </message>
    <message numerus="yes">
        <source>%1 deleted, %n worlds</source>
        <translation>
            <numerusform>%1 gelöscht, %n Welt</numerusform>
            <numerusform>%1 gelöscht, %n Welten</numerusform>
        </translation>
    </message>
    <message>
        <source>replace the world %1</source>
        <translation>die Welt %1 ersetzen</translation>
    </message>
</context>
<context>
    <name>TerminalFace</name>
    <message>
        <source>&amp;Back to Editing</source>
        <translation>&amp;Zurück zur Bearbeitung</translation>
    </message>
    <message>
        <source>Next answer</source>
        <translation>Nächste Antwort</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Wählen</translation>
    </message>
    <message>
        <source>Undone: %1</source>
        <translation>Rückgängig gemacht: %1</translation>
    </message>
    <message>
        <source>Redone: %1</source>
        <translation>Wiederholt: %1</translation>
    </message>
    <message>
        <source>Next field</source>
        <translation>Nächstes Feld</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Field</source>
        <translation>Feld</translation>
    </message>
    <message>
        <source>Tick</source>
        <translation>Ankreuzen</translation>
    </message>
    <message>
        <source>(changed)</source>
        <translation>(geändert)</translation>
    </message>
    <message numerus="yes">
        <source>%n worlds</source>
        <translation>
            <numerusform>%n Welt</numerusform>
            <numerusform>%n Welten</numerusform>
        </translation>
    </message>
    <message>
        <source>(read-only)</source>
        <translation>(schreibgeschützt)</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Verschieben</translation>
    </message>
    <message>
        <source>Next part</source>
        <translation>Nächster Teil</translation>
    </message>
    <message>
        <source>Keep the folder</source>
        <translation>Ordner übernehmen</translation>
    </message>
    <message>
        <source>Leave it as it was</source>
        <translation>Unverändert lassen</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Einstellung</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>The worlds: Up, Down, Page Up, Page Down, Home and End select a world. Return edits it, Ctrl+N adds one, Ctrl+D duplicates it, Delete deletes it, Ctrl+Up and Ctrl+Down move it. Alt and the marked letter of the window&apos;s buttons works too (Alt+D deletes).</source>
        <translation>Die Welten: Auf, Ab, Bild auf, Bild ab, Pos1 und Ende wählen eine Welt. Eingabe bearbeitet sie, Strg+N fügt eine hinzu, Strg+D dupliziert sie, Entf löscht sie, Strg+Auf und Strg+Ab verschieben sie. Alt und der markierte Buchstabe der Knöpfe des Fensters gehen auch (Alt+L löscht).</translation>
    </message>
    <message>
        <source>Everywhere: Ctrl+Z undoes, Ctrl+Y redoes, Ctrl+S saves and quits, Escape or Ctrl+C cancels (asking first when something is unsaved). Tab goes on to the filter and the settings, Shift+Tab back.</source>
        <translation>Überall: Strg+Z macht rückgängig, Strg+Y wiederholt, Strg+S speichert und beendet, Escape oder Strg+C bricht ab (mit Rückfrage, wenn etwas ungespeichert ist). Tab geht weiter zum Filter und zu den Einstellungen, Umschalt+Tab zurück.</translation>
    </message>
    <message>
        <source>The filter: type to show only the worlds that match. Escape clears it, and on an empty filter cancels; Down or Return goes to the worlds.</source>
        <translation>Der Filter: Tippen Sie, um nur die passenden Welten zu zeigen. Escape leert ihn und bricht bei leerem Filter ab; Ab oder Eingabe geht zu den Welten.</translation>
    </message>
    <message>
        <source>The settings: Up and Down choose one; Space or Return switches it or goes to its next value, Left and Right go through its values. The folder is typed: Return keeps it, Escape leaves it as it was.</source>
        <translation>Die Einstellungen: Auf und Ab wählen eine; Leertaste oder Eingabe schaltet sie um oder nimmt ihren nächsten Wert, Links und Rechts gehen ihre Werte durch. Der Ordner wird getippt: Eingabe übernimmt ihn, Escape lässt ihn, wie er war.</translation>
    </message>
    <message>
        <source>The world editor: Tab, Up and Down go from field to field, Alt and a marked letter to its field. Space ticks a box, and in the Type field goes to the next of the client&apos;s types. Ctrl+T shows or hides the password. Return keeps the world, Escape leaves it, asking first when something was changed.</source>
        <translation>Der Welt-Editor: Tab, Auf und Ab gehen von Feld zu Feld, Alt und ein markierter Buchstabe zu seinem Feld. Die Leertaste kreuzt ein Kästchen an und geht im Feld Typ zum nächsten Typ des Clients. Strg+T zeigt oder verbirgt das Passwort. Eingabe übernimmt die Welt, Escape verlässt sie, mit Rückfrage, wenn etwas geändert wurde.</translation>
    </message>
    <message>
        <source>Questions: Tab and the arrow keys go from answer to answer, Return chooses, Escape gives the answer that keeps everything as it is. A marked letter chooses its answer, but never one that throws work away. Page Up and Page Down scroll a long text.</source>
        <translation>Fragen: Tab und die Pfeiltasten gehen von Antwort zu Antwort, Eingabe wählt, Escape gibt die Antwort, die alles lässt, wie es ist. Ein markierter Buchstabe wählt seine Antwort, aber nie eine, die Arbeit verwirft. Bild auf und Bild ab blättern in einem langen Text.</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Tasten</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation>&amp;Zurück</translation>
    </message>
    <message>
        <source>Scroll</source>
        <translation>Blättern</translation>
    </message>
    <message>
        <source>wevelconf needs a terminal of at least %1 columns and %2 lines; this one has %3 columns and %4 lines. Make it larger, and wevelconf comes back as you left it.</source>
        <translation>wevelconf braucht ein Terminal mit mindestens %1 Spalten und %2 Zeilen; dieses hat %3 Spalten und %4 Zeilen. Vergrößern Sie es, und wevelconf kommt so zurück, wie Sie es verlassen haben.</translation>
    </message>
    <message>
        <source>~/.wevelrc does not exist yet: these are the client&apos;s defaults, and Save will create it, readable by you alone.</source>
        <translation>~/.wevelrc gibt es noch nicht: Dies sind die Vorgaben des Clients, und Speichern legt die Datei an, nur für Sie lesbar.</translation>
    </message>
    <message>
        <source>Discard quits and leaves ~/.wevelrc as it is. Back to Editing lets you go on working.</source>
        <translation>Verwerfen beendet und lässt ~/.wevelrc, wie es ist. Mit „Zurück zur Bearbeitung“ arbeiten Sie weiter.</translation>
    </message>
    <message>
        <source>The client&apos;s types: %1. Space goes to the next; any other may be typed.</source>
        <translation>Die Typen des Clients: %1. Die Leertaste geht zum nächsten; jeder andere kann getippt werden.</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Next type</source>
        <translation>Nächster Typ</translation>
    </message>
    <message>
        <source>1 world</source>
        <translation>1 Welt</translation>
    </message>
    <message>
        <source>%1 of 1 world</source>
        <translation>%1 von 1 Welt</translation>
    </message>
    <message>
        <source>No worlds yet: Ctrl+N adds one.</source>
        <translation>Noch keine Welten: Strg+N fügt eine hinzu.</translation>
    </message>
</context>
<context>
    <name>UndoActions</name>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Red&amp;o</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>Undo: %1</source>
        <translation>Rückgängig: %1</translation>
    </message>
    <message>
        <source>Nothing to undo</source>
        <translation>Nichts rückgängig zu machen</translation>
    </message>
    <message>
        <source>Redo: %1</source>
        <translation>Wiederholen: %1</translation>
    </message>
    <message>
        <source>Nothing to redo</source>
        <translation>Nichts zu wiederholen</translation>
    </message>
    <message>
        <source>Undone: %1</source>
        <translation>Rückgängig gemacht: %1</translation>
    </message>
    <message>
        <source>Redone: %1</source>
        <translation>Wiederholt: %1</translation>
    </message>
</context>
<context>
    <name>WevelConfController</name>
    <message>
        <source>Nothing pasted: the clipboard holds no world line the client would read, such as &quot;/addworld Name host.example.org 4000&quot;.</source>
        <translation>Nichts eingefügt: Die Zwischenablage enthält keine Weltzeile, die der Client lesen würde, etwa „/addworld Name host.example.org 4000“.</translation>
    </message>
    <message>
        <source>This world is defined in %1, which you cannot change (it belongs to another user or to the system), so it is shown here, not edited. Duplicate… copies it into ~/.wevelrc, where you can change the copy.</source>
        <translation>Diese Welt ist in %1 festgelegt, das Sie nicht ändern können (es gehört einem anderen Benutzer oder dem System); sie wird hier gezeigt, nicht bearbeitet. Duplizieren… kopiert sie nach ~/.wevelrc, wo Sie die Kopie ändern können.</translation>
    </message>
    <message>
        <source>Last change</source>
        <translation>Letzte Änderung</translation>
    </message>
</context>
<context>
    <name>WevelConfWindow</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Visual screen mode (separate input window)</source>
        <translation>&amp;Visueller Bildschirmmodus (eigenes Eingabefenster)</translation>
    </message>
    <message>
        <source>The client&apos;s /visual setting: what the world sends above, what you type in a window of its own below (Alt+V)</source>
        <translation>Die Einstellung /visual des Clients: oben, was die Welt sendet, unten in einem eigenen Fenster, was Sie tippen (Alt+V)</translation>
    </message>
    <message>
        <source>&amp;Pause output at each screenful (more)</source>
        <translation>&amp;Ausgabe nach jeder Bildschirmseite anhalten (more)</translation>
    </message>
    <message>
        <source>The client&apos;s /more setting: output stops after each screenful until you press a key (Alt+P)</source>
        <translation>Die Einstellung /more des Clients: Die Ausgabe hält nach jeder Bildschirmseite an, bis Sie eine Taste drücken (Alt+A)</translation>
    </message>
    <message>
        <source>Allow &amp;redefining macros</source>
        <translation>Makros &amp;neu definieren erlauben</translation>
    </message>
    <message>
        <source>The client&apos;s /redef setting: a macro may be defined again under a name already in use (Alt+R)</source>
        <translation>Die Einstellung /redef des Clients: Ein Makro darf unter einem schon vergebenen Namen neu definiert werden (Alt+N)</translation>
    </message>
    <message>
        <source>Input window si&amp;ze (lines):</source>
        <translation>&amp;Größe des Eingabefensters (Zeilen):</translation>
    </message>
    <message>
        <source>The client&apos;s isize setting: how many lines the input window has in visual mode (Alt+Z)</source>
        <translation>Die Einstellung isize des Clients: wie viele Zeilen das Eingabefenster im visuellen Modus hat (Alt+G)</translation>
    </message>
    <message>
        <source>Default &amp;matching style:</source>
        <translation>Standard-&amp;Mustervergleich:</translation>
    </message>
    <message>
        <source>The client&apos;s matching setting: how triggers and hooks match text unless they say otherwise (Alt+M)</source>
        <translation>Die Einstellung matching des Clients: wie Trigger und Hooks Text vergleichen, wenn sie nichts anderes angeben (Alt+M)</translation>
    </message>
    <message>
        <source>Script &amp;folder:</source>
        <translation>Skript&amp;ordner:</translation>
    </message>
    <message>
        <source>The folder the client changes to at start (/lcd), where it finds your script files (Alt+F)</source>
        <translation>Der Ordner, in den der Client beim Start wechselt (/lcd) und in dem er Ihre Skriptdateien findet (Alt+O)</translation>
    </message>
    <message>
        <source>&amp;Browse…</source>
        <translation>&amp;Durchsuchen…</translation>
    </message>
    <message>
        <source>Browse for the script folder</source>
        <translation>Skriptordner suchen</translation>
    </message>
    <message>
        <source>Choose the script folder in a folder chooser (Alt+B)</source>
        <translation>Den Skriptordner in einer Ordnerauswahl wählen (Alt+D)</translation>
    </message>
    <message>
        <source>Worlds</source>
        <translation>Welten</translation>
    </message>
    <message>
        <source>Fi&amp;lter:</source>
        <translation>&amp;Filter:</translation>
    </message>
    <message>
        <source>Name, character, host or type</source>
        <translation>Name, Charakter, Host oder Typ</translation>
    </message>
    <message>
        <source>Show only the worlds whose name, character, host or type holds this text (Ctrl+F, Alt+L; Escape clears it)</source>
        <translation>Nur die Welten zeigen, deren Name, Charakter, Host oder Typ diesen Text enthält (Strg+F, Alt+F; Esc leert den Filter)</translation>
    </message>
    <message>
        <source>Up and Down choose a world, Space selects the framed one, Return edits it, Delete deletes it, Ctrl+D duplicates it, Ctrl+Up and Ctrl+Down move it, Ctrl+N adds one. The first world is the one the client connects to when started without a world name.</source>
        <translation>Pfeil hoch und Pfeil runter wählen eine Welt, die Leertaste markiert die umrahmte, die Eingabetaste bearbeitet sie, Entf löscht sie, Strg+D dupliziert sie, Strg+Pfeil hoch und Strg+Pfeil runter verschieben sie, Strg+N fügt eine hinzu. Mit der ersten Welt verbindet sich der Client, wenn er ohne Weltnamen gestartet wird.</translation>
    </message>
    <message>
        <source>Up and Down or Space select a world; Return or a double-click edits it, Delete deletes it, Ctrl+D duplicates it, Ctrl+Up and Ctrl+Down or dragging move it; Ctrl+N or Insert adds one</source>
        <translation>Pfeil hoch, Pfeil runter oder die Leertaste wählen eine Welt; die Eingabetaste oder ein Doppelklick bearbeitet sie, Entf löscht sie, Strg+D dupliziert sie, Strg+Pfeil hoch und Strg+Pfeil runter oder Ziehen verschieben sie; Strg+N oder Einfg fügt eine hinzu</translation>
    </message>
    <message>
        <source>&amp;Add…</source>
        <translation>&amp;Hinzufügen…</translation>
    </message>
    <message>
        <source>Add a world (Ctrl+N, Insert)</source>
        <translation>Eine Welt hinzufügen (Strg+N, Einfg)</translation>
    </message>
    <message>
        <source>&amp;Edit…</source>
        <translation>&amp;Bearbeiten…</translation>
    </message>
    <message>
        <source>Edit the selected world (Return, double-click)</source>
        <translation>Die gewählte Welt bearbeiten (Eingabetaste, Doppelklick)</translation>
    </message>
    <message>
        <source>Duplica&amp;te…</source>
        <translation>Du&amp;plizieren…</translation>
    </message>
    <message>
        <source>Add a copy of the selected world, to change what differs (Ctrl+D, Alt+T)</source>
        <translation>Eine Kopie der gewählten Welt hinzufügen, um zu ändern, was abweicht (Strg+D, Alt+P)</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Delete the selected world (Delete)</source>
        <translation>Die gewählte Welt löschen (Entf)</translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Move the selected world up (Ctrl+Up). The client connects to the first world when it is started without a world name.</source>
        <translation>Die gewählte Welt nach oben verschieben (Strg+Pfeil hoch). Mit der ersten Welt verbindet sich der Client, wenn er ohne Weltnamen gestartet wird.</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Move the selected world down (Ctrl+Down)</source>
        <translation>Die gewählte Welt nach unten verschieben (Strg+Pfeil runter)</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Quit without saving; asks first if something is not saved (Escape)</source>
        <translation>Ohne Speichern beenden; fragt vorher, wenn etwas nicht gespeichert ist (Esc)</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Write ~/.wevelrc and quit (Ctrl+S)</source>
        <translation>~/.wevelrc schreiben und beenden (Strg+S)</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Add World</source>
        <translation>Welt hinzufügen</translation>
    </message>
    <message>
        <source>Duplicate World</source>
        <translation>Welt duplizieren</translation>
    </message>
    <message>
        <source>Move World Up</source>
        <translation>Welt nach oben verschieben</translation>
    </message>
    <message>
        <source>Move World Down</source>
        <translation>Welt nach unten verschieben</translation>
    </message>
    <message>
        <source>Filter Worlds</source>
        <translation>Welten filtern</translation>
    </message>
    <message>
        <source>Delete World</source>
        <translation>Welt löschen</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Revie&amp;w Changes…</source>
        <translation>Änderungen an&amp;zeigen…</translation>
    </message>
    <message>
        <source>Show the lines Save would remove and add, in ~/.wevelrc and each file it loads (Ctrl+R, Alt+W)</source>
        <translation>Die Zeilen zeigen, die Speichern in ~/.wevelrc und jeder Datei, die es lädt, entfernen und hinzufügen würde (Strg+R, Alt+Z)</translation>
    </message>
    <message>
        <source>Review Changes</source>
        <translation>Änderungen anzeigen</translation>
    </message>
</context>
<context>
    <name>WindowQuestions</name>
    <message>
        <source>&amp;Back to the Window</source>
        <translation>&amp;Zurück zum Fenster</translation>
    </message>
    <message>
        <source>Unsaved changes</source>
        <translation>Ungespeicherte Änderungen</translation>
    </message>
    <message>
        <source>Save your changes to ~/.wevelrc before quitting?</source>
        <translation>Ihre Änderungen an ~/.wevelrc vor dem Beenden speichern?</translation>
    </message>
    <message>
        <source>Discard quits and leaves ~/.wevelrc as it is. Back to the Window lets you go on working.</source>
        <translation>Verwerfen beendet und lässt ~/.wevelrc, wie es ist. Mit „Zurück zum Fenster“ arbeiten Sie weiter.</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Verwerfen</translation>
    </message>
</context>
<context>
    <name>WorldEditor</name>
    <message>
        <source>World</source>
        <translation>Welt</translation>
    </message>
    <message>
        <source>&amp;Type:</source>
        <translation>&amp;Typ:</translation>
    </message>
    <message>
        <source>&amp;World:</source>
        <translation>&amp;Welt:</translation>
    </message>
    <message>
        <source>&amp;Character:</source>
        <translation>&amp;Charakter:</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Passwort:</translation>
    </message>
    <message>
        <source>C&amp;onfirm password:</source>
        <translation>Passwort &amp;bestätigen:</translation>
    </message>
    <message>
        <source>The same password again, to catch a typing slip (Alt+O)</source>
        <translation>Dasselbe Passwort noch einmal, um Tippfehler zu erkennen (Alt+B)</translation>
    </message>
    <message>
        <source>&amp;Host:</source>
        <translation>&amp;Host:</translation>
    </message>
    <message>
        <source>The world&apos;s server: a host name or an address (Alt+H)</source>
        <translation>Der Server der Welt: ein Hostname oder eine Adresse (Alt+H)</translation>
    </message>
    <message>
        <source>Po&amp;rt:</source>
        <translation>P&amp;ort:</translation>
    </message>
    <message>
        <source>&amp;Secure connection (SSL/TLS)</source>
        <translation>&amp;Sichere Verbindung (SSL/TLS)</translation>
    </message>
    <message>
        <source>Connect with SSL/TLS, to a port of the server that offers it: -x (Alt+S)</source>
        <translation>Mit SSL/TLS verbinden, an einen Port des Servers, der es anbietet: -x (Alt+S)</translation>
    </message>
    <message>
        <source>Connect &amp;directly, not through the proxy</source>
        <translation>&amp;Direkt verbinden, nicht über den Proxy</translation>
    </message>
    <message>
        <source>Connect to the world itself even when the client is set up to use a proxy: -p (Alt+D)</source>
        <translation>Direkt mit der Welt verbinden, auch wenn der Client einen Proxy nutzen soll: -p (Alt+D)</translation>
    </message>
    <message>
        <source>&amp;Echo what is sent</source>
        <translation>Gesendetes als &amp;Echo anzeigen</translation>
    </message>
    <message>
        <source>Show in the client what it sends to this world: -e (Alt+E)</source>
        <translation>Im Client zeigen, was er an diese Welt sendet: -e (Alt+E)</translation>
    </message>
    <message>
        <source>&amp;Local address:</source>
        <translation>&amp;Lokale Adresse:</translation>
    </message>
    <message>
        <source>Any</source>
        <translation>Beliebig</translation>
    </message>
    <message>
        <source>The address of this machine to connect from, when it has several: -s (Alt+L)</source>
        <translation>Die Adresse dieses Rechners, von der aus verbunden wird, wenn er mehrere hat: -s (Alt+L)</translation>
    </message>
    <message>
        <source>&amp;File to load:</source>
        <translation>Zu ladende Date&amp;i:</translation>
    </message>
    <message>
        <source>A file of commands the client loads when it connects to this world (Alt+F)</source>
        <translation>Eine Datei mit Befehlen, die der Client lädt, wenn er sich mit dieser Welt verbindet (Alt+I)</translation>
    </message>
    <message>
        <source>&amp;Browse…</source>
        <comment>the file to load, in the world editor</comment>
        <translation>D&amp;urchsuchen…</translation>
    </message>
    <message>
        <source>Browse for the file to load</source>
        <translation>Zu ladende Datei suchen</translation>
    </message>
    <message>
        <source>Choose the file to load, starting in the script folder (Alt+B)</source>
        <translation>Die zu ladende Datei wählen, beginnend im Skriptordner (Alt+U)</translation>
    </message>
    <message>
        <source>Passwords are stored in clear in ~/.wevelrc: keep it readable by you alone.</source>
        <translation>Passwörter stehen im Klartext in ~/.wevelrc: Halten Sie die Datei nur für Sie lesbar.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Close the editor and keep nothing of what it shows (Escape)</source>
        <translation>Den Editor schließen und nichts von dem behalten, was er zeigt (Esc)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Keep this world (Return)</source>
        <translation>Diese Welt übernehmen (Eingabetaste)</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Edit World</source>
        <translation>Welt bearbeiten</translation>
    </message>
    <message>
        <source>Duplicate World</source>
        <translation>Welt duplizieren</translation>
    </message>
    <message>
        <source>Add World</source>
        <translation>Welt hinzufügen</translation>
    </message>
    <message>
        <source>Hide the password</source>
        <translation>Passwort verbergen</translation>
    </message>
    <message>
        <source>Show the password</source>
        <translation>Passwort zeigen</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Choose the file to load</source>
        <translation>Zu ladende Datei wählen</translation>
    </message>
    <message>
        <source>The two passwords differ. Type the same password in both fields.</source>
        <translation>Die beiden Passwörter unterscheiden sich. Geben Sie in beide Felder dasselbe Passwort ein.</translation>
    </message>
    <message>
        <source>What kind of server the world runs, which decides how the client logs in and shows prompts; the list says what each is for. Empty for none (Alt+T)</source>
        <translation>Welchen Typ von Server die Welt betreibt; davon hängt ab, wie der Client sich anmeldet und Eingabeaufforderungen zeigt. Die Liste sagt, wofür jeder Typ ist. Leer für keinen (Alt+T)</translation>
    </message>
    <message>
        <source>The name you connect to the world by, without spaces (Alt+W)</source>
        <translation>Der Name, unter dem Sie sich mit der Welt verbinden, ohne Leerzeichen (Alt+W)</translation>
    </message>
    <message>
        <source>The character the client logs in as, without spaces; leave it and the password empty to log in yourself (Alt+C)</source>
        <translation>Der Charakter, als der sich der Client anmeldet, ohne Leerzeichen; lassen Sie ihn und das Passwort leer, um sich selbst anzumelden (Alt+C)</translation>
    </message>
    <message>
        <source>The character&apos;s password, without spaces (Alt+P; Ctrl+H shows it in clear)</source>
        <translation>Das Passwort des Charakters, ohne Leerzeichen (Alt+P; Strg+H zeigt es im Klartext)</translation>
    </message>
    <message>
        <source>The port the world&apos;s server listens on: a number such as 4201, or a service name such as telnet (Alt+R)</source>
        <translation>Der Port, an dem der Server der Welt wartet: eine Zahl wie 4201 oder ein Dienstname wie telnet (Alt+O)</translation>
    </message>
    <message>
        <source>TinyMUD-like worlds (MUSH, MUCK, MOO): logs in with &quot;connect character password&quot;</source>
        <translation>Welten wie TinyMUD (MUSH, MUCK, MOO): meldet sich mit „connect Charakter Passwort“ an</translation>
    </message>
    <message>
        <source>a TinyMUSH world: logs in as tiny does</source>
        <translation>eine TinyMUSH-Welt: meldet sich an wie tiny</translation>
    </message>
    <message>
        <source>a TinyMUCK world: logs in as tiny does</source>
        <translation>eine TinyMUCK-Welt: meldet sich an wie tiny</translation>
    </message>
    <message>
        <source>LP and Diku worlds: sends the character and the password on lines of their own, and shows prompts that end without a line break</source>
        <translation>LP- und Diku-Welten: sendet Charakter und Passwort in eigenen Zeilen und zeigt Eingabeaufforderungen ohne Zeilenende</translation>
    </message>
    <message>
        <source>LP worlds that mark the end of their prompts: logs in as lp does</source>
        <translation>LP-Welten, die das Ende ihrer Eingabeaufforderungen markieren: meldet sich an wie lp</translation>
    </message>
    <message>
        <source>Diku worlds: logs in as lp does</source>
        <translation>Diku-Welten: meldet sich an wie lp</translation>
    </message>
    <message>
        <source>a plain telnet service: no login by the client, telnet options answered</source>
        <translation>ein einfacher Telnet-Dienst: keine Anmeldung durch den Client, Telnet-Optionen werden beantwortet</translation>
    </message>
    <message>
        <source>World types</source>
        <translation>Welttypen</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; was not taken: a file name in a world&apos;s line cannot contain spaces or line breaks, and must be valid UTF-8. Rename the file, or choose another.</source>
        <translation>Die Datei „%1“ wurde nicht übernommen: Ein Dateiname in der Zeile einer Welt darf weder Leerzeichen noch Zeilenumbrüche enthalten und muss gültiges UTF-8 sein. Benennen Sie die Datei um, oder wählen Sie eine andere.</translation>
    </message>
    <message>
        <source>What it is for</source>
        <translation>Wofür er ist</translation>
    </message>
    <message>
        <source>Discard the changes?</source>
        <translation>Änderungen verwerfen?</translation>
    </message>
    <message>
        <source>Discard what you typed for this world?</source>
        <translation>Verwerfen, was Sie für diese Welt eingegeben haben?</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Verwerfen</translation>
    </message>
    <message>
        <source>&amp;Back to the World</source>
        <translation>&amp;Zurück zur Welt</translation>
    </message>
    <message>
        <source>World (Read-Only)</source>
        <translation>Welt (schreibgeschützt)</translation>
    </message>
    <message>
        <source>Test Co&amp;nnection</source>
        <translation>Verbindu&amp;ng testen</translation>
    </message>
    <message>
        <source>Look the host up and connect to the port, through TLS for a secure world, to see whether the world answers (Alt+N)</source>
        <translation>Den Host nachschlagen und mit dem Port verbinden, bei einer sicheren Welt über TLS, um zu sehen, ob die Welt antwortet (Alt+N)</translation>
    </message>
    <message>
        <source>Connection test</source>
        <translation>Verbindungstest</translation>
    </message>
    <message>
        <source>%1, port %2: %3</source>
        <translation>%1, Port %2: %3</translation>
    </message>
    <message>
        <source>The connection test was stopped.</source>
        <translation>Der Verbindungstest wurde angehalten.</translation>
    </message>
    <message>
        <source>Stop the Co&amp;nnection Test</source>
        <translation>Verbindu&amp;ngstest anhalten</translation>
    </message>
    <message>
        <source>Testing %1, port %2, through TLS…</source>
        <translation>%1, Port %2, wird über TLS getestet…</translation>
    </message>
    <message>
        <source>Testing %1, port %2…</source>
        <translation>%1, Port %2, wird getestet…</translation>
    </message>
    <message>
        <source>Passwords are stored in clear in %1: keep it readable by you alone.</source>
        <translation>Passwörter werden im Klartext in %1 gespeichert: Halten Sie die Datei nur für Sie lesbar.</translation>
    </message>
</context>
<context>
    <name>WorldListPanel</name>
    <message>
        <source>Clear the filter</source>
        <translation>Filter leeren</translation>
    </message>
    <message>
        <source>Clear the filter (Escape)</source>
        <translation>Filter leeren (Esc)</translation>
    </message>
    <message>
        <source>No worlds yet. Press Add… or Ctrl+N to add one.</source>
        <translation>Noch keine Welten. Mit „Hinzufügen…“ oder Strg+N fügen Sie eine hinzu.</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Copy the world as its line of the script, without its password (Ctrl+C)</source>
        <translation>Die Welt als ihre Zeile des Skripts kopieren, ohne ihr Passwort (Strg+C)</translation>
    </message>
    <message>
        <source>Copy with &amp;Password</source>
        <translation>Kopieren mit Pass&amp;wort</translation>
    </message>
    <message>
        <source>Copy the world as its line of the script, its password included (Ctrl+Shift+C)</source>
        <translation>Die Welt als ihre Zeile des Skripts kopieren, mit ihrem Passwort (Strg+Umschalt+C)</translation>
    </message>
    <message>
        <source>P&amp;aste</source>
        <translation>E&amp;infügen</translation>
    </message>
    <message>
        <source>Add the worlds of the world lines on the clipboard (Ctrl+V)</source>
        <translation>Die Welten der Weltzeilen aus der Zwischenablage hinzufügen (Strg+V)</translation>
    </message>
    <message>
        <source>No world matches the filter &quot;%1&quot;. Escape in the filter clears it.</source>
        <translation>Keine Welt passt zum Filter „%1“. Esc im Filter leert ihn.</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n worlds</source>
        <translation>
            <numerusform>%1 von %n Welt</numerusform>
            <numerusform>%1 von %n Welten</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Edit…</source>
        <translation>&amp;Bearbeiten…</translation>
    </message>
    <message>
        <source>Test Co&amp;nnection…</source>
        <translation>Verbindung &amp;testen…</translation>
    </message>
    <message>
        <source>Test whether the selected world&apos;s server answers (Ctrl+T)</source>
        <translation>Testen, ob der Server der ausgewählten Welt antwortet (Strg+T)</translation>
    </message>
</context>
<context>
    <name>WorldTableModel</name>
    <message>
        <source>Connects securely (SSL/TLS).</source>
        <translation>Verbindet sicher (SSL/TLS).</translation>
    </message>
    <message>
        <source>The client connects to this world when it is started without a world name.</source>
        <translation>Mit dieser Welt verbindet sich der Client, wenn er ohne Weltnamen gestartet wird.</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>World</source>
        <translation>Welt</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Character</source>
        <translation>Charakter</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>secure connection (SSL/TLS)</source>
        <translation>sichere Verbindung (SSL/TLS)</translation>
    </message>
    <message>
        <source>secure</source>
        <translation>sicher</translation>
    </message>
    <message>
        <source>direct, not through the proxy</source>
        <translation>direkt, nicht über den Proxy</translation>
    </message>
    <message>
        <source>direct</source>
        <translation>direkt</translation>
    </message>
    <message>
        <source>echoes what you send</source>
        <translation>zeigt, was Sie senden</translation>
    </message>
    <message>
        <source>echo</source>
        <translation>Echo</translation>
    </message>
    <message>
        <source>from the address %1</source>
        <translation>von der Adresse %1</translation>
    </message>
    <message>
        <source>from %1</source>
        <translation>von %1</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Defined in %1.</source>
        <translation>Festgelegt in %1.</translation>
    </message>
    <message>
        <source>Read-only: you cannot change %1, so this world can be copied (Duplicate…) but not changed.</source>
        <translation>Schreibgeschützt: Sie können %1 nicht ändern; diese Welt kann kopiert (Duplizieren…), aber nicht geändert werden.</translation>
    </message>
    <message>
        <source>Defined In</source>
        <translation>Festgelegt in</translation>
    </message>
    <message>
        <source>The client may connect to this world when it is started without a world name, unless a command wevelconf does not run defines a world before it.</source>
        <translation>Der Client verbindet sich vermutlich mit dieser Welt, wenn er ohne Weltnamen gestartet wird, es sei denn, ein Befehl, den wevelconf nicht ausführt, definiert vorher eine Welt.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>a column&apos;s name, then its value in a world&apos;s row</comment>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>wevel</name>
    <message>
        <source>a folder</source>
        <translation>ein Ordner</translation>
    </message>
    <message>
        <source>a named pipe</source>
        <translation>eine benannte Pipe</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>ein Socket</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>ein Gerät</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>the script folder</source>
        <translation>der Skriptordner</translation>
    </message>
    <message>
        <source>the isize setting</source>
        <translation>die Einstellung isize</translation>
    </message>
    <message>
        <source>the matching setting</source>
        <translation>die Einstellung matching</translation>
    </message>
    <message>
        <source>the %1 field of world %2 (&quot;%3&quot;)</source>
        <translation>das Feld %1 der Welt %2 („%3“)</translation>
    </message>
    <message>
        <source>the %1 field of world %2</source>
        <translation>das Feld %1 der Welt %2</translation>
    </message>
    <message>
        <source>The type</source>
        <translation>Der Typ</translation>
    </message>
    <message>
        <source>The world name</source>
        <translation>Der Name der Welt</translation>
    </message>
    <message>
        <source>The character</source>
        <translation>Der Charakter</translation>
    </message>
    <message>
        <source>The password</source>
        <translation>Das Passwort</translation>
    </message>
    <message>
        <source>The host</source>
        <translation>Der Host</translation>
    </message>
    <message>
        <source>The port</source>
        <translation>Der Port</translation>
    </message>
    <message>
        <source>The options</source>
        <translation>Die Optionen</translation>
    </message>
    <message>
        <source>The file to load</source>
        <translation>Die zu ladende Datei</translation>
    </message>
    <message>
        <source>The default world has no host or port: it only lends its character, password, type and file to the worlds that leave them empty. Leave Host and Port empty.</source>
        <translation>Die Standardwelt hat weder Host noch Port: Ihr Charakter, ihr Passwort, ihr Typ und ihre Datei gelten für die Welten, die diese leer lassen. Lassen Sie Host und Port leer.</translation>
    </message>
    <message>
        <source>Fill in both character and password, or neither: the client would take this password for the default world&apos;s character.</source>
        <translation>Füllen Sie Charakter und Passwort beide aus oder keines: Der Client würde dieses Passwort für den Charakter der Standardwelt halten.</translation>
    </message>
    <message>
        <source>Fill in both character and password, or neither: the client refuses the default world with a character alone.</source>
        <translation>Füllen Sie Charakter und Passwort beide aus oder keines: Der Client lehnt die Standardwelt mit einem Charakter allein ab.</translation>
    </message>
    <message>
        <source>Fill in both character and password, or neither: with only one of them the client would take it for the host or the port.</source>
        <translation>Füllen Sie Charakter und Passwort beide aus oder keines: Mit nur einem davon würde der Client es für den Host oder den Port halten.</translation>
    </message>
    <message>
        <source>A world with a character and password needs a host and a port too: without them the client would take the character and password for the host and port.</source>
        <translation>Eine Welt mit Charakter und Passwort braucht auch Host und Port: Ohne sie würde der Client Charakter und Passwort für Host und Port halten.</translation>
    </message>
    <message>
        <source>A port needs a host: without one the client would take the port for the host.</source>
        <translation>Ein Port braucht einen Host: Ohne ihn würde der Client den Port für den Host halten.</translation>
    </message>
    <message>
        <source>A host needs a port: the client skips a world with a host but no port.</source>
        <translation>Ein Host braucht einen Port: Der Client übergeht eine Welt mit Host, aber ohne Port.</translation>
    </message>
    <message>
        <source>%1 cannot contain a line break: it would end the world&apos;s line in ~/.wevelrc and start a command of its own.</source>
        <translation>%1 darf keinen Zeilenumbruch enthalten: Er würde die Zeile der Welt in ~/.wevelrc beenden und einen eigenen Befehl beginnen.</translation>
    </message>
    <message>
        <source>%1 cannot contain spaces: ~/.wevelrc separates the parts of a world&apos;s line with spaces.</source>
        <translation>%1 darf keine Leerzeichen enthalten: ~/.wevelrc trennt die Teile der Zeile einer Welt durch Leerzeichen.</translation>
    </message>
    <message>
        <source>Give the world a name: the client needs one for every world.</source>
        <translation>Geben Sie der Welt einen Namen: Der Client braucht für jede Welt einen.</translation>
    </message>
    <message>
        <source>A world name cannot begin with &quot;-&quot;: the client would take it for an option, not a name.</source>
        <translation>Ein Weltname darf nicht mit „-“ beginnen: Der Client würde ihn für eine Option halten, nicht für einen Namen.</translation>
    </message>
    <message>
        <source>A world name cannot begin with &quot;(&quot;: the client does not take it for a name.</source>
        <translation>Ein Weltname darf nicht mit „(“ beginnen: Der Client nimmt ihn nicht als Namen an.</translation>
    </message>
    <message>
        <source>This type cannot be saved as typed: it holds both kinds of quotation mark and a space, or begins with a quotation mark.</source>
        <translation>Dieser Typ lässt sich nicht wie eingegeben speichern: Er enthält beide Sorten Anführungszeichen und ein Leerzeichen oder beginnt mit einem Anführungszeichen.</translation>
    </message>
    <message>
        <source>The client could not read this world back from ~/.wevelrc as it is.</source>
        <translation>Der Client könnte diese Welt nicht so, wie sie ist, aus ~/.wevelrc zurücklesen.</translation>
    </message>
    <message>
        <source>The client would not read the type back as typed.</source>
        <translation>Der Client würde den Typ nicht wie eingegeben zurücklesen.</translation>
    </message>
    <message>
        <source>%1 would not be read back as typed: this world also loads the file &quot;%2&quot;, which the client would take for the part left empty.</source>
        <translation>%1 würde nicht wie eingegeben zurückgelesen: Diese Welt lädt auch die Datei „%2“, die der Client für den leer gelassenen Teil halten würde.</translation>
    </message>
    <message>
        <source>%1 would not be read back as typed.</source>
        <translation>%1 würde nicht wie eingegeben zurückgelesen.</translation>
    </message>
    <message>
        <source>Without a host and a port the client cannot connect to this world.</source>
        <translation>Ohne Host und Port kann sich der Client nicht mit dieser Welt verbinden.</translation>
    </message>
    <message>
        <source>The port %1 is not a port number: a port is a number from 1 to 65535.</source>
        <translation>Der Port %1 ist keine Portnummer: Ein Port ist eine Zahl von 1 bis 65535.</translation>
    </message>
    <message>
        <source>The port &quot;%1&quot; is neither a number from 1 to 65535 nor a service name this computer knows (such as telnet): the client could not connect.</source>
        <translation>Der Port „%1“ ist weder eine Zahl von 1 bis 65535 noch ein Dienstname, den dieser Rechner kennt (etwa telnet): Der Client könnte sich nicht verbinden.</translation>
    </message>
    <message>
        <source>A world named &quot;default&quot; (in any letter case) is the default world: the client does not connect to it; it lends its character, password, type and file to the worlds that leave them empty.</source>
        <translation>Eine Welt namens „default“ (in beliebiger Schreibweise) ist die Standardwelt: Der Client verbindet sich nicht mit ihr; ihr Charakter, ihr Passwort, ihr Typ und ihre Datei gelten für die Welten, die diese leer lassen.</translation>
    </message>
    <message>
        <source>The name is taken: a world is already named &quot;%1&quot;. The client does not tell capital from small letters in names and keeps only one of the two worlds.</source>
        <translation>Der Name ist vergeben: Eine Welt heißt schon „%1“. Der Client unterscheidet in Namen nicht zwischen Groß- und Kleinbuchstaben und behält nur eine der beiden Welten.</translation>
    </message>
    <message>
        <source>The local address</source>
        <translation>Die lokale Adresse</translation>
    </message>
    <message>
        <source>%1 cannot contain a line break (shown as ⏎; a script saved on Windows leaves one at the end of each line): it would end the world&apos;s line in ~/.wevelrc and start a command of its own.</source>
        <translation>%1 darf keinen Zeilenumbruch enthalten (angezeigt als ⏎; ein unter Windows gespeichertes Skript hinterlässt einen am Ende jeder Zeile): Er würde die Zeile der Welt in ~/.wevelrc beenden und einen eigenen Befehl beginnen.</translation>
    </message>
    <message>
        <source>The default world has no host or port: &quot;%1&quot; is read as the file the client loads for every world. If it is a host, give it to a world of its own.</source>
        <translation>Die Standardwelt hat weder Host noch Port: „%1“ wird als die Datei gelesen, die der Client für jede Welt lädt. Ist es ein Host, geben Sie ihn einer eigenen Welt.</translation>
    </message>
    <message>
        <source>visual screen mode</source>
        <translation>der visuelle Bildschirmmodus</translation>
    </message>
    <message>
        <source>the input window size</source>
        <translation>die Größe des Eingabefensters</translation>
    </message>
    <message>
        <source>pausing at each screenful</source>
        <translation>das Anhalten nach jeder Bildschirmseite</translation>
    </message>
    <message>
        <source>redefining macros</source>
        <translation>das Neudefinieren von Makros</translation>
    </message>
    <message>
        <source>the matching style</source>
        <translation>der Mustervergleich</translation>
    </message>
    <message>
        <source>%1 cannot contain a NUL byte: the client stops reading the world&apos;s line there.</source>
        <translation>%1 darf kein NUL-Byte enthalten: Der Client hört dort auf, die Zeile der Welt zu lesen.</translation>
    </message>
</context>
</TS>

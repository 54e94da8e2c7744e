<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>brisolde::AvailableReleaseRow</name>
    <message>
        <source>Version %1 is available.</source>
        <translation>La version %1 est disponible.</translation>
    </message>
    <message>
        <source>Release Notes</source>
        <translation>Notes de version</translation>
    </message>
    <message>
        <source>SHA-256: %1</source>
        <translation>SHA-256 : %1</translation>
    </message>
</context>
<context>
    <name>brisolde::DownloadButton</name>
    <message>
        <source>Download…</source>
        <translation>Télécharger…</translation>
    </message>
    <message>
        <source>The download address is not on the update server.</source>
        <translation>L’adresse de téléchargement n’est pas sur le serveur de mises à jour.</translation>
    </message>
</context>
<context>
    <name>brisolde::NetworkFeedTransport</name>
    <message>
        <source>The request timed out.</source>
        <translation>La requête a expiré.</translation>
    </message>
    <message>
        <source>Too many redirects.</source>
        <translation>Trop de redirections.</translation>
    </message>
</context>
<context>
    <name>brisolde::UpdateChecker</name>
    <message>
        <source>The update check is not configured.</source>
        <translation>La recherche de mises à jour n’est pas configurée.</translation>
    </message>
    <message>
        <source>The server gave an unexpected answer.</source>
        <translation>Le serveur a donné une réponse inattendue.</translation>
    </message>
    <message>
        <source>The server answered %1.</source>
        <translation>Le serveur a répondu %1.</translation>
    </message>
    <message>
        <source>The update information could not be read.</source>
        <translation>Les informations de mise à jour n’ont pas pu être lues.</translation>
    </message>
</context>
<context>
    <name>brisolde::UpdateCommands</name>
    <message>
        <source>Check for Updates…</source>
        <translation>Rechercher des mises à jour…</translation>
    </message>
</context>
<context>
    <name>brisolde::UpdateNotice</name>
    <message>
        <source>Skip</source>
        <translation>Ignorer</translation>
    </message>
    <message>
        <source>Skip this version</source>
        <translation>Ignorer cette version</translation>
    </message>
</context>
<context>
    <name>brisolde::UpdateResultRow</name>
    <message>
        <source>Checking…</source>
        <translation>Recherche en cours…</translation>
    </message>
    <message>
        <source>Version %1 needs system version %2. This computer runs version %3.</source>
        <translation>La version %1 nécessite la version %2 du système. Cet ordinateur utilise la version %3.</translation>
    </message>
    <message>
        <source>%1 is the latest version.</source>
        <translation>%1 est la dernière version.</translation>
    </message>
</context>
<context>
    <name>brisolde::UpdateSettingsSection</name>
    <message>
        <source>Check for updates automatically</source>
        <translation>Rechercher automatiquement les mises à jour</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Mises à jour</translation>
    </message>
    <message>
        <source>Last checked</source>
        <translation>Dernière recherche</translation>
    </message>
    <message>
        <source>Check Now</source>
        <translation>Rechercher maintenant</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Jamais</translation>
    </message>
    <message>
        <source>When on, the app asks %1 once a day whether a newer version exists. The request carries no identifier and nothing about you or your computer.</source>
        <translation>Si cette option est activée, l’app demande une fois par jour à %1 si une version plus récente existe. La requête ne contient aucun identifiant ni rien qui vous concerne, vous ou votre ordinateur.</translation>
    </message>
    <message>
        <source>Today at %1</source>
        <translation>Aujourd’hui à %1</translation>
    </message>
    <message>
        <source>Yesterday at %1</source>
        <translation>Hier à %1</translation>
    </message>
    <message>
        <source>Tomorrow at %1</source>
        <translation>Demain à %1</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <extracomment>A date, then a time: &quot;Mar 14, 2025 at 9:41 AM&quot;.</extracomment>
        <translation>%1 à %2</translation>
    </message>
</context>
</TS>

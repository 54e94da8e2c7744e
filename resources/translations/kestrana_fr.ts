<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>AppearanceSetting</name>
    <message>
        <source>System</source>
        <comment>Appearance</comment>
        <translation>Système</translation>
    </message>
    <message>
        <source>Light</source>
        <comment>Appearance</comment>
        <translation>Clair</translation>
    </message>
    <message>
        <source>Dark</source>
        <comment>Appearance</comment>
        <translation>Sombre</translation>
    </message>
</context>
<context>
    <name>AboutBox</name>
    <message>
        <source>About %1</source>
        <extracomment>Title of the About box; %1 is the application's name</extracomment>
        <translation>À propos de %1</translation>
    </message>
    <message>
        <source>Version %1</source>
        <extracomment>%1 is the version and build, as in &quot;1.4 (27)&quot;</extracomment>
        <translation>Version %1</translation>
    </message>
</context>
<context>
    <name>Bookmark</name>
    <message>
        <source>The folder “%1” could not be found.</source>
        <translation>Le dossier «&#xa0;%1&#xa0;» est introuvable.</translation>
    </message>
    <message>
        <source>You do not have permission to open the folder “%1”.</source>
        <translation>Vous n’avez pas l’autorisation d’ouvrir le dossier «&#xa0;%1&#xa0;».</translation>
    </message>
    <message>
        <source>The folder “%1” could not be opened (%2).</source>
        <translation>Le dossier «&#xa0;%1&#xa0;» n’a pas pu être ouvert (%2).</translation>
    </message>
    <message>
        <source>“%1” is not a folder.</source>
        <translation>«&#xa0;%1&#xa0;» n’est pas un dossier.</translation>
    </message>
    <message>
        <source>The saved reference to the library is damaged.</source>
        <translation>La référence enregistrée à la bibliothèque est endommagée.</translation>
    </message>
</context>
<context>
    <name>ChartStyle</name>
    <message>
        <source>Bar Chart</source>
        <translation>Graphique en barres</translation>
    </message>
    <message>
        <source>Pie Chart</source>
        <translation>Graphique en secteurs</translation>
    </message>
    <message>
        <source>Donut Chart</source>
        <translation>Graphique en anneau</translation>
    </message>
</context>
<context>
    <name>DisplayNames</name>
    <message>
        <source>Ultra Wide</source>
        <extracomment>Lens family</extracomment>
        <translation>Ultra grand-angle</translation>
    </message>
    <message>
        <source>Wide</source>
        <extracomment>Lens family</extracomment>
        <translation>Grand-angle</translation>
    </message>
    <message>
        <source>Normal</source>
        <extracomment>Lens family</extracomment>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Tele</source>
        <extracomment>Lens family</extracomment>
        <translation>Téléobjectif</translation>
    </message>
    <message>
        <source>Super Tele</source>
        <extracomment>Lens family</extracomment>
        <translation>Super téléobjectif</translation>
    </message>
    <message>
        <source>Selfie</source>
        <extracomment>Lens family</extracomment>
        <translation>Selfie</translation>
    </message>
    <message>
        <source>Unknown</source>
        <extracomment>Lens family</extracomment>
        <translation>Inconnue</translation>
    </message>
    <message>
        <source>up to 20 mm</source>
        <extracomment>Family range</extracomment>
        <translation>jusqu’à 20 mm</translation>
    </message>
    <message>
        <source>21 to 35 mm</source>
        <extracomment>Family range</extracomment>
        <translation>de 21 à 35 mm</translation>
    </message>
    <message>
        <source>36 to 69 mm</source>
        <extracomment>Family range</extracomment>
        <translation>de 36 à 69 mm</translation>
    </message>
    <message>
        <source>70 to 199 mm</source>
        <extracomment>Family range</extracomment>
        <translation>de 70 à 199 mm</translation>
    </message>
    <message>
        <source>200 mm and more</source>
        <extracomment>Family range</extracomment>
        <translation>200 mm et plus</translation>
    </message>
    <message>
        <source>front camera</source>
        <extracomment>Family range</extracomment>
        <translation>caméra frontale</translation>
    </message>
    <message>
        <source>no focal length data</source>
        <extracomment>Family range</extracomment>
        <translation>aucune donnée de focale</translation>
    </message>
    <message>
        <source>Built-in lens</source>
        <extracomment>Lens name for fixed-lens cameras</extracomment>
        <translation>Objectif intégré</translation>
    </message>
    <message>
        <source>No lens data</source>
        <extracomment>Lens name when the file has none</extracomment>
        <translation>Aucune donnée d’objectif</translation>
    </message>
    <message>
        <source>Front</source>
        <extracomment>iPhone lens position</extracomment>
        <translation>Avant</translation>
    </message>
    <message>
        <source>Back</source>
        <extracomment>iPhone lens position</extracomment>
        <translation>Arrière</translation>
    </message>
</context>
<context>
    <name>DocumentDialogPanels</name>
    <message>
        <source>Kestrana Scans (*.kestrana *.json)</source>
        <translation>Analyses Kestrana (*.kestrana *.json)</translation>
    </message>
    <message>
        <source>“%1” already exists. Do you want to replace it?</source>
        <translation>«&#xa0;%1&#xa0;» existe déjà. Voulez-vous le remplacer&#xa0;?</translation>
    </message>
    <message>
        <source>Replacing it will overwrite its current contents.</source>
        <translation>Le remplacer écrasera son contenu actuel.</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>Do you want to save the changes made to the document “%1”?</source>
        <translation>Voulez-vous enregistrer les modifications apportées au document «&#xa0;%1&#xa0;»&#xa0;?</translation>
    </message>
    <message>
        <source>Your changes will be lost if you don’t save them.</source>
        <translation>Vos modifications seront perdues si vous ne les enregistrez pas.</translation>
    </message>
    <message>
        <source>Don’t Save</source>
        <translation>Ne pas enregistrer</translation>
    </message>
    <message>
        <source>Do you want to revert to the most recently saved version of the document “%1”?</source>
        <translation>Voulez-vous revenir à la dernière version enregistrée du document «&#xa0;%1&#xa0;»&#xa0;?</translation>
    </message>
    <message>
        <source>Your current changes will be lost.</source>
        <translation>Vos modifications actuelles seront perdues.</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Revenir</translation>
    </message>
</context>
<context>
    <name>DocumentError</name>
    <message>
        <source>The file couldn’t be opened because it isn’t in the correct format.</source>
        <translation>Le fichier n’a pas pu être ouvert, car son format n’est pas correct.</translation>
    </message>
</context>
<context>
    <name>DocumentWork</name>
    <message>
        <source>There is not enough memory for this document.</source>
        <translation>La mémoire ne suffit pas pour ce document.</translation>
    </message>
</context>
<context>
    <name>FileDialogPanels</name>
    <message>
        <source>JSON (*.json)</source>
        <translation>JSON (*.json)</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
</context>
<context>
    <name>HelpSection</name>
    <message>
        <source>Start</source>
        <comment>Help section</comment>
        <translation>Pour commencer</translation>
    </message>
    <message>
        <source>Kestrana Help</source>
        <translation>Aide Kestrana</translation>
    </message>
    <message>
        <source>Getting started</source>
        <comment>Help chapter</comment>
        <translation>Premiers pas</translation>
    </message>
    <message>
        <source>Documents</source>
        <comment>Help chapter</comment>
        <translation>Documents</translation>
    </message>
    <message>
        <source>The three views</source>
        <comment>Help section</comment>
        <translation>Les trois vues</translation>
    </message>
    <message>
        <source>Lenses</source>
        <translation>Objectifs</translation>
    </message>
    <message>
        <source>Families</source>
        <translation>Familles</translation>
    </message>
    <message>
        <source>Years</source>
        <translation>Années</translation>
    </message>
    <message>
        <source>Understanding the numbers</source>
        <comment>Help section</comment>
        <translation>Comprendre les chiffres</translation>
    </message>
    <message>
        <source>Cameras and lenses</source>
        <comment>Help chapter</comment>
        <translation>Appareils et objectifs</translation>
    </message>
    <message>
        <source>What is counted</source>
        <comment>Help chapter</comment>
        <translation>Ce qui est compté</translation>
    </message>
    <message>
        <source>Exporting</source>
        <comment>Help chapter</comment>
        <translation>Exporter</translation>
    </message>
    <message>
        <source>Reference</source>
        <comment>Help section</comment>
        <translation>Référence</translation>
    </message>
    <message>
        <source>Settings</source>
        <comment>Help chapter</comment>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Menus</source>
        <comment>Help chapter</comment>
        <translation>Menus</translation>
    </message>
    <message>
        <source>Keyboard shortcuts</source>
        <comment>Help chapter</comment>
        <translation>Raccourcis clavier</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <comment>Help chapter</comment>
        <translation>Dépannage</translation>
    </message>
    <message>
        <source>About Kestrana</source>
        <comment>Help chapter</comment>
        <translation>À propos de Kestrana</translation>
    </message>
</context>
<context>
    <name>LibrarySourceSetting</name>
    <message>
        <source>Automatic</source>
        <extracomment>Library source setting</extracomment>
        <translation>Automatique</translation>
    </message>
    <message>
        <source>Photos database</source>
        <extracomment>Library source setting</extracomment>
        <translation>Base de données Photos</translation>
    </message>
    <message>
        <source>Files</source>
        <extracomment>Library source setting</extracomment>
        <translation>Fichiers</translation>
    </message>
</context>
<context>
    <name>ScanFile</name>
    <message>
        <source>This scan was saved by a newer version of Kestrana (format %1).</source>
        <translation>Cette analyse a été enregistrée par une version plus récente de Kestrana (format %1).</translation>
    </message>
</context>
<context>
    <name>ScanPackage</name>
    <message>
        <source>The document could not be read (%1).</source>
        <translation>Le document n’a pas pu être lu (%1).</translation>
    </message>
    <message>
        <source>The document could not be saved (%1).</source>
        <translation>Le document n’a pas pu être enregistré (%1).</translation>
    </message>
    <message>
        <source>“%1” is a folder that is not a Kestrana document; it was not replaced.</source>
        <translation>«&#xa0;%1&#xa0;» est un dossier qui n’est pas un document Kestrana&#xa0;; il n’a pas été remplacé.</translation>
    </message>
    <message>
        <source>“%1” was not saved: another program changed the new document while it was written. The previous document was kept.</source>
        <translation>«&#xa0;%1&#xa0;» n’a pas été enregistré&#xa0;: un autre programme a modifié le nouveau document pendant son écriture. Le document précédent a été conservé.</translation>
    </message>
</context>
<context>
    <name>Selection</name>
    <message>
        <source>Other</source>
        <extracomment>Vendor group without a make</extracomment>
        <translation>Autre</translation>
    </message>
    <message>
        <source>All Cameras</source>
        <extracomment>Sidebar row and export title of the whole library</extracomment>
        <translation>Tous les appareils</translation>
    </message>
</context>
<context>
    <name>SettingsTab</name>
    <message>
        <source>General</source>
        <comment>Settings tab</comment>
        <translation>Général</translation>
    </message>
    <message>
        <source>Charts</source>
        <comment>Settings tab</comment>
        <translation>Graphiques</translation>
    </message>
</context>
<context>
    <name>ViewMode</name>
    <message>
        <source>Lenses</source>
        <extracomment>View of the document window</extracomment>
        <translation>Objectifs</translation>
    </message>
    <message>
        <source>Families</source>
        <extracomment>View of the document window</extracomment>
        <translation>Familles</translation>
    </message>
    <message>
        <source>Years</source>
        <extracomment>View of the document window</extracomment>
        <translation>Années</translation>
    </message>
</context>
<context>
    <name>YearBreakdown</name>
    <message>
        <source>Unknown</source>
        <extracomment>Year row without a date</extracomment>
        <translation>Inconnue</translation>
    </message>
    <message>
        <source>Other</source>
        <extracomment>Folded series in the years chart</extracomment>
        <translation>Autres</translation>
    </message>
    <message>
        <source>Vendors</source>
        <extracomment>Years chart stacking</extracomment>
        <translation>Marques</translation>
    </message>
    <message>
        <source>Cameras</source>
        <extracomment>Years chart stacking</extracomment>
        <translation>Appareils</translation>
    </message>
    <message>
        <source>Lenses</source>
        <extracomment>Years chart stacking</extracomment>
        <translation>Objectifs</translation>
    </message>
</context>
<context>
    <name>kestrana::ChartsSettingsTab</name>
    <message>
        <source>Families chart:</source>
        <translation>Graphique des familles&#xa0;:</translation>
    </message>
    <message>
        <source>Bars keep the families in order and show the counts; pie and donut show shares. Every family keeps the same colour in all three, and the table under the chart always has the exact numbers.</source>
        <translation>Les barres gardent l’ordre des familles et montrent les nombres&#xa0;; les secteurs et l’anneau montrent les parts. Chaque famille garde la même couleur dans les trois styles, et le tableau sous le graphique donne toujours les nombres exacts.</translation>
    </message>
</context>
<context>
    <name>kestrana::ContentView</name>
    <message>
        <source>Rescan</source>
        <translation>Réanalyser</translation>
    </message>
    <message>
        <source>Inspector</source>
        <translation>Inspecteur</translation>
    </message>
    <message>
        <source>Scan the library again (%1)</source>
        <translation>Analyser de nouveau la bibliothèque (%1)</translation>
    </message>
    <message>
        <source>Show or hide the inspector (%1)</source>
        <translation>Afficher ou masquer l’inspecteur (%1)</translation>
    </message>
    <message>
        <source>No Library</source>
        <translation>Aucune bibliothèque</translation>
    </message>
    <message>
        <source>Choose your Photos library or a folder of photos to count the pictures taken with each camera and lens.</source>
        <translation>Choisissez votre bibliothèque Photos ou un dossier de photos pour compter les photos prises par chaque appareil et chaque objectif.</translation>
    </message>
    <message>
        <source>Choose Library…</source>
        <translation>Choisir une bibliothèque…</translation>
    </message>
    <message>
        <source>Scanning…</source>
        <translation>Analyse…</translation>
    </message>
    <message>
        <source>Cannot Read the Library</source>
        <translation>Impossible de lire la bibliothèque</translation>
    </message>
    <message>
        <source>View</source>
        <extracomment>Toolbar picker of the main view</extracomment>
        <translation>Vue</translation>
    </message>
    <message>
        <source>Lenses (%1), families (%2) or years (%3)</source>
        <translation>Objectifs (%1), familles (%2) ou années (%3)</translation>
    </message>
    <message>
        <source>Scanning… %1 of %2 files</source>
        <translation>Analyse… %1 fichiers sur %2</translation>
    </message>
    <message>
        <source>Counting…</source>
        <extracomment>Status bar, while the counts are made again for changed options</extracomment>
        <translation>Comptage…</translation>
    </message>
    <message>
        <source>No library chosen</source>
        <translation>Aucune bibliothèque choisie</translation>
    </message>
    <message>
        <source>Not scanned yet</source>
        <translation>Pas encore analysée</translation>
    </message>
    <message numerus="yes">
        <source>%1 pictures</source>
        <translation>
            <numerusform>%1 photo</numerusform>
            <numerusform>%1 photos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n cameras</source>
        <translation>
            <numerusform>%n appareil</numerusform>
            <numerusform>%n appareils</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n lenses</source>
        <translation>
            <numerusform>%n objectif</numerusform>
            <numerusform>%n objectifs</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 Live Photo clips skipped</source>
        <translation>
            <numerusform>%1 clip Live Photo ignoré</numerusform>
            <numerusform>%1 clips Live Photo ignorés</numerusform>
        </translation>
    </message>
    <message>
        <source>from %1 %2</source>
        <extracomment>Status bar: source of the scan and when</extracomment>
        <translation>lu dans %1 %2</translation>
    </message>
</context>
<context>
    <name>kestrana::DocumentController</name>
    <message>
        <source>The document “%1” could not be opened.</source>
        <translation>Le document «&#xa0;%1&#xa0;» n’a pas pu être ouvert.</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Sans titre</translation>
    </message>
    <message>
        <source>Untitled %1</source>
        <translation>Sans titre %1</translation>
    </message>
</context>
<context>
    <name>kestrana::DocumentWindow</name>
    <message>
        <source>The document “%1” is open in another window.</source>
        <translation>Le document «&#xa0;%1&#xa0;» est ouvert dans une autre fenêtre.</translation>
    </message>
    <message>
        <source>Close it there first, or save this document under another name.</source>
        <translation>Fermez-le d’abord dans cette fenêtre, ou enregistrez ce document sous un autre nom.</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <comment>Window toolbar</comment>
        <translation>Barre d’outils</translation>
    </message>
    <message>
        <source>The document “%1” could not be saved.</source>
        <translation>Le document «&#xa0;%1&#xa0;» n’a pas pu être enregistré.</translation>
    </message>
    <message>
        <source>The document “%1” could not be reverted.</source>
        <translation>Le document «&#xa0;%1&#xa0;» n’a pas pu revenir à sa version enregistrée.</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Enregistrement…</translation>
    </message>
    <message>
        <source>Reverting…</source>
        <translation>Retour à la version enregistrée…</translation>
    </message>
    <message>
        <source>%1[*] — %2</source>
        <comment>Window title: document, subtitle</comment>
        <translation>%1[*] — %2</translation>
    </message>
</context>
<context>
    <name>kestrana::FamiliesChart</name>
    <message>
        <source>Pictures per lens family</source>
        <translation>Photos par famille d’objectifs</translation>
    </message>
    <message>
        <source>Share of pictures per lens family</source>
        <translation>Part des photos par famille d’objectifs</translation>
    </message>
    <message>
        <source>pictures</source>
        <translation>photos</translation>
    </message>
</context>
<context>
    <name>kestrana::FamiliesTableModel</name>
    <message>
        <source>Family</source>
        <translation>Famille</translation>
    </message>
    <message>
        <source>35 mm equivalent</source>
        <translation>Équivalent 35 mm</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Photos</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Part</translation>
    </message>
</context>
<context>
    <name>kestrana::FamiliesView</name>
    <message>
        <source>No Pictures</source>
        <translation>Aucune photo</translation>
    </message>
    <message>
        <source>Nothing matches the current filters.</source>
        <translation>Rien ne correspond aux filtres actuels.</translation>
    </message>
</context>
<context>
    <name>kestrana::GeneralSettingsTab</name>
    <message>
        <source>Photos library:</source>
        <translation>Bibliothèque Photos&#xa0;:</translation>
    </message>
    <message>
        <source>“Photos database” reads what Photos recorded at import: complete even when originals are only in iCloud, and instant. “Files” reads the original files in the library and is the fallback. Plain folders are always read as files. Takes effect at the next rescan.</source>
        <translation>«&#xa0;Base de données Photos&#xa0;» lit ce que Photos a enregistré à l’importation&#xa0;: c’est complet même quand les originaux ne sont que dans iCloud, et instantané. «&#xa0;Fichiers&#xa0;» lit les fichiers originaux de la bibliothèque et sert de solution de repli. Les dossiers ordinaires sont toujours lus comme des fichiers. Prend effet à la prochaine analyse.</translation>
    </message>
    <message>
        <source>Appearance:</source>
        <translation>Apparence&#xa0;:</translation>
    </message>
    <message>
        <source>Group cameras by vendor</source>
        <translation>Grouper les appareils par marque</translation>
    </message>
    <message>
        <source>The sidebar lists cameras under Apple, Fujifilm, Nikon… with the vendor&apos;s total, instead of one flat list.</source>
        <translation>La barre latérale range les appareils sous Apple, Fujifilm, Nikon… avec le total de chaque marque, au lieu d’une liste unique.</translation>
    </message>
    <message>
        <source>“System” uses the colours that the desktop gives applications, light or dark.</source>
        <translation>«&#xa0;Système&#xa0;» reprend les couleurs que le bureau donne aux applications, claires ou sombres.</translation>
    </message>
</context>
<context>
    <name>kestrana::HelpWindow</name>
    <message>
        <source>Kestrana Help</source>
        <translation>Aide Kestrana</translation>
    </message>
    <message>
        <source>The manual is missing from this copy of Kestrana</source>
        <translation>Le manuel manque dans cet exemplaire de Kestrana</translation>
    </message>
    <message>
        <source>The help pages were not bundled with the app. Reinstalling Kestrana brings them back.</source>
        <translation>Les pages d’aide n’ont pas été fournies avec l’application. Réinstaller Kestrana les rétablit.</translation>
    </message>
    <message>
        <source>Navigation</source>
        <translation>Navigation</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Précédente</translation>
    </message>
    <message>
        <source>Previous page</source>
        <translation>Page précédente</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Suivante</translation>
    </message>
    <message>
        <source>Next page</source>
        <translation>Page suivante</translation>
    </message>
</context>
<context>
    <name>kestrana::InspectorView</name>
    <message>
        <source>%1  ·  %2</source>
        <extracomment>Inspector value: a count, then its share of the whole</extracomment>
        <translation>%1  ·  %2</translation>
    </message>
    <message>
        <source>By camera</source>
        <translation>Par appareil</translation>
    </message>
    <message>
        <source>As written in the files</source>
        <translation>Tel qu’écrit dans les fichiers</translation>
    </message>
    <message>
        <source>Lens</source>
        <translation>Objectif</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Appareil</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Photos</translation>
    </message>
    <message>
        <source>Videos</source>
        <translation>Vidéos</translation>
    </message>
    <message>
        <source>Share of camera</source>
        <translation>Part de l’appareil</translation>
    </message>
    <message>
        <source>First</source>
        <translation>Première</translation>
    </message>
    <message>
        <source>Last</source>
        <translation>Dernière</translation>
    </message>
    <message>
        <source>Families</source>
        <translation>Familles</translation>
    </message>
    <message>
        <source>%1  (%2)</source>
        <extracomment>Inspector row: family name, then its focal range</extracomment>
        <translation>%1  (%2)</translation>
    </message>
    <message>
        <source>Share</source>
        <extracomment>Inspector row: fraction of the whole (noun)</extracomment>
        <translation>Part</translation>
    </message>
    <message>
        <source>Family</source>
        <translation>Famille</translation>
    </message>
    <message>
        <source>35 mm equivalent</source>
        <translation>Équivalent 35 mm</translation>
    </message>
    <message>
        <source>By family</source>
        <translation>Par famille</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Année</translation>
    </message>
    <message>
        <source>No Selection</source>
        <translation>Aucune sélection</translation>
    </message>
    <message>
        <source>Select a lens, a family or a year to see its details.</source>
        <translation>Sélectionnez un objectif, une famille ou une année pour en voir le détail.</translation>
    </message>
</context>
<context>
    <name>kestrana::LensTableModel</name>
    <message>
        <source>Camera</source>
        <translation>Appareil</translation>
    </message>
    <message>
        <source>Lens</source>
        <translation>Objectif</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Photos</translation>
    </message>
    <message>
        <source>Videos</source>
        <translation>Vidéos</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Part</translation>
    </message>
    <message>
        <source>First</source>
        <translation>Première</translation>
    </message>
    <message>
        <source>Last</source>
        <translation>Dernière</translation>
    </message>
</context>
<context>
    <name>kestrana::LensTableView</name>
    <message>
        <source>No Lenses</source>
        <translation>Aucun objectif</translation>
    </message>
    <message>
        <source>Nothing matches the current filters.</source>
        <translation>Rien ne correspond aux filtres actuels.</translation>
    </message>
</context>
<context>
    <name>kestrana::LibraryCommands</name>
    <message>
        <source>About Kestrana</source>
        <translation>À propos de Kestrana</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Nouveau</translation>
    </message>
    <message>
        <source>Open…</source>
        <translation>Ouvrir…</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Save As…</source>
        <translation>Enregistrer sous…</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Revenir à la version enregistrée</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Choose Library…</source>
        <translation>Choisir une bibliothèque…</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Réanalyser</translation>
    </message>
    <message>
        <source>Group Cameras by Vendor</source>
        <translation>Grouper les appareils par marque</translation>
    </message>
    <message>
        <source>Show Front Cameras</source>
        <translation>Afficher les caméras frontales</translation>
    </message>
    <message>
        <source>Show Videos</source>
        <translation>Afficher les vidéos</translation>
    </message>
    <message>
        <source>Group iPhone Lenses</source>
        <translation>Regrouper les objectifs d’iPhone</translation>
    </message>
    <message>
        <source>Show Inspector</source>
        <translation>Afficher l’inspecteur</translation>
    </message>
    <message>
        <source>Kestrana Help</source>
        <translation>Aide Kestrana</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Réglages…</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>É&amp;dition</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Affichage</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>A&amp;ide</translation>
    </message>
    <message>
        <source>Open Recent</source>
        <translation>Ouvrir un document récent</translation>
    </message>
    <message>
        <source>Clear Menu</source>
        <translation>Effacer le menu</translation>
    </message>
    <message>
        <source>Chart Style</source>
        <translation>Style de graphique</translation>
    </message>
    <message>
        <source>Show Toolbar</source>
        <translation>Afficher la barre d’outils</translation>
    </message>
    <message>
        <source>Export %1 as CSV…</source>
        <translation>Exporter la vue %1 en CSV…</translation>
    </message>
    <message>
        <source>Export %1 as JSON…</source>
        <translation>Exporter la vue %1 en JSON…</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
</context>
<context>
    <name>kestrana::LibraryModel</name>
    <message>
        <source>Choose your Photos library, or any folder of photos</source>
        <translation>Choisissez votre bibliothèque Photos, ou n’importe quel dossier de photos</translation>
    </message>
    <message>
        <source>Choose</source>
        <extracomment>Open panel button</extracomment>
        <translation>Choisir</translation>
    </message>
    <message>
        <source>Could not remember the library: %1</source>
        <translation>Impossible de mémoriser la bibliothèque&#xa0;: %1</translation>
    </message>
    <message>
        <source>Choose Library</source>
        <extracomment>Undo action name</extracomment>
        <translation>Choix de la bibliothèque</translation>
    </message>
    <message>
        <source>The library could not be opened: %1</source>
        <translation>La bibliothèque n’a pas pu être ouverte&#xa0;: %1</translation>
    </message>
    <message>
        <source>The library “%1” is not available (%2); showing the saved scan. Choose Library… to scan again.</source>
        <translation>La bibliothèque «&#xa0;%1&#xa0;» n’est pas disponible (%2)&#xa0;; affichage de l’analyse enregistrée. Choisissez une bibliothèque pour l’analyser de nouveau.</translation>
    </message>
    <message>
        <source>This scan has no library attached; showing the saved results.</source>
        <translation>Cette analyse n’est liée à aucune bibliothèque&#xa0;; affichage des résultats enregistrés.</translation>
    </message>
    <message>
        <source>Photos database</source>
        <extracomment>Scan source, after &apos;from&apos;</extracomment>
        <translation>la base de données Photos</translation>
    </message>
    <message>
        <source>files</source>
        <extracomment>Scan source, lowercase, after &apos;from&apos;</extracomment>
        <translation>les fichiers</translation>
    </message>
    <message>
        <source>Export failed: %1</source>
        <translation>Échec de l’export&#xa0;: %1</translation>
    </message>
    <message>
        <source>the JSON of this view could not be made.</source>
        <translation>le JSON de cette vue n’a pas pu être produit.</translation>
    </message>
    <message>
        <source>Reading the Photos database…</source>
        <translation>Lecture de la base de données Photos…</translation>
    </message>
    <message>
        <source>The Photos database could not be used (%1); files were scanned instead.</source>
        <translation>La base de données Photos n’a pas pu être utilisée (%1)&#xa0;; les fichiers ont été analysés à la place.</translation>
    </message>
    <message>
        <source>Listing files…</source>
        <translation>Inventaire des fichiers…</translation>
    </message>
    <message>
        <source>Rescan</source>
        <extracomment>Undo action name</extracomment>
        <translation>Nouvelle analyse</translation>
    </message>
</context>
<context>
    <name>kestrana::SelectionTable</name>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
</context>
<context>
    <name>kestrana::SettingsWindowController</name>
    <message>
        <source>Kestrana Settings</source>
        <translation>Réglages de Kestrana</translation>
    </message>
</context>
<context>
    <name>kestrana::SidebarView</name>
    <message>
        <source>Cameras</source>
        <extracomment>Sidebar section header</extracomment>
        <translation>Appareils</translation>
    </message>
</context>
<context>
    <name>kestrana::YearsChart</name>
    <message>
        <source>Pictures per year</source>
        <translation>Photos par année</translation>
    </message>
</context>
<context>
    <name>kestrana::YearsTableModel</name>
    <message>
        <source>%1  (%2)</source>
        <extracomment>Years table: the series with the most pictures in a year, then its count</extracomment>
        <translation>%1  (%2)</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Année</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Photos</translation>
    </message>
    <message>
        <source>Videos</source>
        <translation>Vidéos</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Part</translation>
    </message>
    <message>
        <source>Most used</source>
        <translation>Le plus utilisé</translation>
    </message>
</context>
<context>
    <name>kestrana::YearsView</name>
    <message>
        <source>No Pictures</source>
        <translation>Aucune photo</translation>
    </message>
    <message>
        <source>Nothing matches the current filters.</source>
        <translation>Rien ne correspond aux filtres actuels.</translation>
    </message>
    <message>
        <source>Stack by</source>
        <translation>Empiler par</translation>
    </message>
    <message>
        <source>Families</source>
        <translation>Familles</translation>
    </message>
</context>
</TS>

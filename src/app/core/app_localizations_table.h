/*
 * Supplies the text rows as macro lists that produce code only when the caller passes a macro for
 * X. The text list becomes enumerators, a row count, accessor methods and array rows, so one new
 * row extends them all together. An entry's number is its position: home is 0, songs 1, artists 2.
 * A key must be a unique C++ identifier and not a keyword, as with deleteText, because it becomes
 * a method name. Both texts must be string literals, with inner quotes escaped. Backslashes join
 * the rows into one line, so a line comment between them would swallow the rest.
 */
#pragma once
// The bilingual text table, one X(key, English, Chinese) line per entry, and the count
// forms, one X(name, English unit, English unit after a count of one, Chinese unit) line
// each. Texts are shown exactly as written here; the count forms put the decimal count
// right before the unit text.

// clang-format off
#define VESTREL_L10N_TEXTS(X) \
    X(home, "Home", "主页") \
    X(songs, "Songs", "所有歌曲") \
    X(artists, "Artists", "艺术家") \
    X(albums, "Albums", "专辑") \
    X(folders, "Folders", "文件夹") \
    X(playlists, "Playlists", "歌单") \
    X(favorites, "Favorites", "我喜欢的") \
    X(mostPlayed, "Most Played", "最多播放") \
    X(recentlyPlayed, "Recently Played", "最近播放") \
    X(settings, "Settings", "设置") \
    X(switchMode, "Switch Mode", "切换模式") \
    X(searchSongs, "Search Songs", "搜索歌曲") \
    X(searchArtists, "Search Artists", "搜索艺术家") \
    X(searchAlbums, "Search Albums", "搜索专辑") \
    X(searchPlaylists, "Search Playlists", "搜索歌单") \
    X(albumsSongsPlaylists, "albums/songs/playlists", "搜索专辑/歌曲/歌单") \
    X(playQueue, "Play Queue", "播放列表") \
    X(edit, "Edit", "编辑") \
    X(playNow, "Play Now", "现在播放") \
    X(playNext, "Play Next", "下一首播放") \
    X(playAll, "Play All", "播放全部") \
    X(shuffle, "Shuffle", "随机播放") \
    X(addToQueue, "Add to Queue", "添加到播放列表") \
    X(addToPlaylist, "Add to Playlist", "添加到歌单") \
    X(createPlaylist, "Create Playlist", "创建歌单") \
    X(moveToTop, "Move to Top", "移至顶部") \
    X(goToAlbum, "Go to Album", "查看专辑") \
    X(goToArtist, "Go to Artist", "查看艺术家") \
    X(songInfo, "Song Info", "歌曲信息") \
    X(editMetadata, "Edit Metadata", "编辑元数据") \
    X(select, "Select", "批量选择") \
    X(selectAll, "Select All", "全选") \
    X(complete, "Complete", "完成") \
    X(remove, "Remove", "移除") \
    X(deleteText, "Delete", "删除") \
    X(clear, "Clear", "清空") \
    X(cannotBeUndone, "Cannot be Undone", "不可撤销") \
    X(areYouSureYouWantToContinue, "Are you sure you want to continue?", "确认要继续吗?") \
    X(confirm, "Confirm", "确认") \
    X(cancel, "Cancel", "取消") \
    X(save, "Save", "保存") \
    X(close, "Close", "关闭") \
    X(reset, "Reset", "重置") \
    X(defaultText, "Default", "默认") \
    X(sortSongs, "Sort Songs", "歌曲排序") \
    X(selectSortingType, "Select sorting type", "选择排序类型") \
    X(titleAscending, "Title Ascending", "标题升序") \
    X(titleDescending, "Title Descending", "标题降序") \
    X(artistAscending, "Artist Ascending", "艺术家升序") \
    X(artistDescending, "Artist Descending", "艺术家降序") \
    X(albumAscending, "Album Ascending", "专辑升序") \
    X(albumDescending, "Album Descending", "专辑降序") \
    X(durationAscending, "Duration Ascending", "时长升序") \
    X(durationDescending, "Duration Descending", "时长降序") \
    X(modifiedTimeAscending, "Modified Time Ascending", "修改时间升序") \
    X(modifiedTimeDescending, "Modified Time Descending", "修改时间降序") \
    X(randomize, "Randomize", "随机") \
    X(randomizePermanent, "Randomize(Permanent)", "随机(永久)") \
    X(randomizeTemporary, "Randomize(Temporary)", "随机(暂时)") \
    X(times, "Times", "次数") \
    X(order, "Order", "顺序") \
    X(ascending, "Ascending", "升序") \
    X(descending, "Descending", "降序") \
    X(view, "View", "视图") \
    X(list, "List", "列表") \
    X(grid, "Grid", "网格") \
    X(pictureSize, "Picture Size", "图片大小") \
    X(small, "Small", "小") \
    X(normal, "Normal", "正常") \
    X(large, "Large", "大") \
    X(loop, "Loop", "列表循环") \
    X(repeat, "Repeat", "单曲循环") \
    X(title, "Title", "标题") \
    X(artist, "Artist", "艺术家") \
    X(album, "Album", "专辑") \
    X(albumArtist, "Album Artist", "专辑艺术家") \
    X(genre, "Genre", "流派") \
    X(year, "Year", "年份") \
    X(track, "Track", "音轨编号") \
    X(disc, "Disc", "碟号") \
    X(duration, "Duration", "时长") \
    X(lyrics, "Lyrics", "歌词") \
    X(format, "Format", "格式") \
    X(bitrate, "Bitrate", "比特率") \
    X(sampleRate, "Sample Rate", "采样率") \
    X(path, "Path", "路径") \
    X(replacePicture, "Replace Picture", "替换图片") \
    X(updateMetadata, "Update Metadata", "更新元数据") \
    X(updateSuccessfully, "Update Successfully", "更新成功") \
    X(updateFailed, "Update failed", "更新失败") \
    X(numbersMustBeWhole, "Year, track and disc must be whole numbers", "年份、音轨编号和碟号必须是整数") \
    X(notAPicture, "The chosen file is not a picture", "所选文件不是图片") \
    X(thereAreNoLyrics, "There are no lyrics", "暂无歌词") \
    X(lyricsParsingFailed, "Lyrics parsing failed", "歌词解析失败") \
    X(adjustLyrics, "Adjust Lyrics", "调整歌词") \
    X(fontSize, "Font Size", "字体大小") \
    X(fontWeight, "Font Weight", "字体粗细") \
    X(offset, "Offset", "偏移") \
    X(pauseAfterCurrentTrack, "Pause After Current Track", "播完整首歌再关闭") \
    X(language, "Language", "语言") \
    X(followSystem, "Follow System", "跟随系统") \
    X(theme, "Theme", "主题") \
    X(mainPageTheme, "Main Page Theme", "主页面主题") \
    X(lyricsPageTheme, "Lyrics Page Theme", "歌词页面主题") \
    X(vividMode, "Vivid Mode", "生动模式") \
    X(lightMode, "Light Mode", "浅色模式") \
    X(darkMode, "Dark Mode", "深色模式") \
    X(waveScrollEffect, "Wave Scroll Effect", "歌词波浪滚动") \
    X(controlCenterLyrics, "Control Center Lyrics", "控制中心歌词") \
    X(autoPlayOnStartup, "Auto-Play on Startup", "启动后自动播放") \
    X(closeAction, "Close Action", "关闭动作") \
    X(hide, "Hide", "隐藏") \
    X(exit, "Exit", "退出") \
    X(equalizer, "Equalizer", "均衡器") \
    X(clearCache, "Clear Cache", "清除缓存") \
    X(clearCacheFailed, "Could not clear the cache", "清除缓存失败") \
    X(viewLog, "View Log", "查看日志") \
    X(checkUpdate, "Check Update", "检查更新") \
    X(alreadyOnTheLatestVersion, "Already on the latest version", "已经是最新版本") \
    X(goToDownload, "Go to Download", "前往下载") \
    X(synchronizeLibrary, "Synchronize Library", "同步资料库") \
    X(switchSource, "Switch Source", "切换音乐来源") \
    X(manageServers, "Manage Servers", "管理服务器") \
    X(manageMusicFolders, "Manage Music Folders", "管理音乐文件夹") \
    X(fonts, "Fonts", "字体") \
    X(currentFont, "Current Font", "当前字体") \
    X(addFont, "Add Font", "添加字体") \
    X(deleteFont, "Delete Font", "删除字体") \
    X(fontDeletedAtNextStart, "Font deleted; it is gone completely after a restart", "字体已删除，重启后彻底移除") \
    X(fontImportFailed, "Could not import the font files; nothing was added", "无法导入字体文件，未添加任何字体") \
    X(setFont, "Set Font", "设置字体") \
    X(setFontName, "Set Font Name", "设置字体名称") \
    X(restoreDefault, "Restore Default", "恢复默认") \
    X(searchFonts, "Search Fonts", "搜索字体") \
    X(about, "About", "关于") \
    X(vestrel, "Vestrel", "岚汀") \
    X(privacyPolicy, "Privacy Policy", "隐私政策") \
    X(openSourceLicense, "Open Source License", "开源许可证") \
    X(searchLicenses, "Search Licenses", "搜索许可证") \
    X(local, "Local", "本地") \
    X(feiniuMusic, "Feiniu Music", "飞牛音乐") \
    X(chooseAMusicSource, "Choose a Music Source", "选择音乐来源") \
    X(getStart, "Get Start", "开始使用") \
    X(isNotConnected, "is Not Connected", "未连接") \
    X(username, "Username", "账号") \
    X(password, "Password", "密码") \
    X(connect, "Connect", "连接") \
    X(savedSuccessfully, "Saved successfully", "保存成功") \
    X(unableToConnectToFeiniuMusic, "Unable to connect to Feiniu Music. Check the server URL and your music app username and password.", "无法连接飞牛音乐，请检查服务器地址及音乐应用账号密码") \
    X(addFolder, "Add Folder", "添加文件夹") \
    X(addFolderAndAllSubfolders, "Add Folder and All Subfolders", "添加文件夹及所有子文件夹") \
    X(scanSubfolders, "Scan Subfolders", "扫描子目录") \
    X(theFolderAlreadyExist, "The folder already exist", "该文件夹已存在") \
    X(syncingLibraryTryAgainLater, "Syncing library, try again later", "正在同步，请稍后再试") \
    X(librarySyncFailed, "Library sync failed", "资料库同步失败") \
    X(serverCannotBeReached, "the server cannot be reached", "无法连接服务器") \
    X(serverRefusedSignIn, "the server refused the sign-in, check the username and password", "服务器拒绝登录，请检查账号和密码") \
    X(foldersUnavailableSongsKept, "Not available, their songs were kept:", "无法访问，其中的歌曲已保留：") \
    X(folderListsNoSongs, "lists no songs", "没有任何歌曲") \
    X(folderNotFound, "not found", "不存在") \
    X(folderPermissionDenied, "permission denied", "没有访问权限") \
    X(folderCannotBeRead, "cannot be read", "无法读取") \
    X(passwordNotKept, "Saved, but without a keyring the password cannot be kept; it will be asked again at the next start", "已保存，但没有可用的钥匙环，密码无法保留，下次启动时将再次询问") \
    X(enterPasswordAgain, "Enter the password again: without a keyring it could not be kept", "请重新输入密码：没有可用的钥匙环，密码未能保留") \
    X(playlistsCouldNotBeRead, "Your playlists could not be read; their files are left as they are", "无法读取歌单，歌单文件保持原样") \
    X(playlistListRebuilt, "The playlist list was damaged and has been rebuilt from the playlist files", "歌单列表已损坏，已根据歌单文件重建") \
    X(showApp, "Show App", "显示应用") \
    X(skipToPrevious, "Skip to Previous", "上一首") \
    X(playPause, "Play/Pause", "播放/暂停") \
    X(skipToNext, "Skip to Next", "下一首") \
    X(noSongsYet, "No songs yet", "还没有歌曲") \
    X(noSongsYetHint, "Add a music folder or connect a server, and its songs appear here.", "添加音乐文件夹或连接服务器，歌曲就会出现在这里。") \
    X(connectAServer, "Connect a Server", "连接服务器") \
    X(noSongsMatch, "No songs match your search", "没有与搜索匹配的歌曲") \
    X(playlistIsEmpty, "This playlist is empty", "这个歌单还是空的") \
    X(playlistIsEmptyHint, "Add songs from a song's menu with \"Add to Playlist\".", "在歌曲菜单中选择“添加到歌单”即可加入歌曲。") \
    X(folderHasNoSongs, "No songs in this folder", "这个文件夹中没有歌曲") \
    X(noMusicFoldersYet, "No music folders yet", "还没有音乐文件夹") \
    X(nothingPlayedYet, "Nothing played yet", "还没有播放记录") \
    X(syncReadingFolders, "Reading folders", "正在读取文件夹") \
    X(syncReadingSongs, "Reading songs", "正在读取歌曲") \
    X(syncFromServer, "Syncing with the server", "正在与服务器同步") \
    X(librarySynced, "Library synced", "曲库已同步") \
    X(syncFailed, "Sync failed", "同步失败") \

// The blank line before this ends the text list, whose last row still has a backslash; without it
// this definition would be drawn into that list. Each row here becomes a method that takes a
// count. The number is put directly before the unit, so the space between them has to be part of
// the text: 2 and " songs" give "2 songs". The third argument serves a count of one only, and a
// row whose English does not change repeats the same text there, as " in total" does. The last row
// has no backslash, so appending a row means adding one to it.
#define VESTREL_L10N_COUNTS(X) \
    X(artistCount, " in total", " in total", " 人") \
    X(albumCount, " in total", " in total", " 张") \
    X(playlistCount, " in total", " in total", " 个") \
    X(songCount, " songs", " song", " 首") \
    X(folderCount, " in total", " in total", " 个") \
    X(fontCount, " in total", " in total", " 种") \
    X(settingCount, " in total", " in total", " 项")

// clang-format on

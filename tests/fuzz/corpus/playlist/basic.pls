[playlist]
NumberOfEntries=2
File1="C:\Music\a.mp3"
Title1=A
Length1=10
File2= 	../b.mp3 	
Version=2
